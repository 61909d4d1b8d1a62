#!/usr/bin/env bash
# The station's first start on a real display with real input: the main program's first start
# writes the settings the station reads; the station shows its splash, makes the acquisition
# configuration database TavDirec.ZUL names (and says so), shows its window, whose button
# opens the chooser; there, with the keyboard only, the second remembered database is chosen
# and TavDirec.ZUL names it first. The window's close box does not end the station, and a
# second station on the same plant says so and ends.
# usage: estacion-arranque.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
tavdirec="$planta/ZUL/TavDirec.ZUL"

# ---- the main program's first start writes the default settings files; it is not needed further
e2e_arranca "$planta"
e2e_espera_ventana '^ADMIN$'
e2e_igual "$planta/TavConf2012.mdb" "$(head -1 "$tavdirec" | tr -d '\r')" "the main program's default TavDirec.ZUL"
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true

# A second database is remembered below the one in use (it is made below, once the first exists).
primera="$planta/TavConf2012.mdb" segunda="$planta/Segunda.mdb"
printf '%s\r\n%s\r\n' "$primera" "$segunda" >"$tavdirec"

# ---- the station: splash, then the message that the database in use was made, then its window
e2e_arranca_estacion "$planta"
e2e_espera_portada
e2e_foto portada
e2e_mensaje                       # the database named first did not exist: made, and said once
e2e_tecla Return
e2e_espera_ventana '^Estación de Adquisición'
e2e_sin_mensajes
estacion=$E2E_VENTANA
e2e_foto estacion
[ -f "$primera" ] || e2e_falla "the station did not make $primera"
e2e_igual "COMCANALES COMCONFI COMPUERTOS" "$(e2e_sql "$primera" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema WHERE type='table' AND name LIKE 'COM%' ORDER BY name)")" "the tables of the new database"
cp "$primera" "$segunda"

# ---- its close box does not end it
e2e_tecla alt+F4
# ---- the button (it holds the keyboard) opens the chooser; the second entry by the arrow
# key, then Tab past the browse button to Accept
E2E_VENTANA=$estacion
e2e_espera "the station window to keep the keyboard" e2e_tiene_foco
e2e_tecla space
e2e_espera_ventana '^Configuración$'
e2e_foto elegidor
e2e_tecla Down Tab Tab Return
e2e_espera_sin_ventana '^Configuración$'
e2e_sin_mensajes
e2e_foto elegida
e2e_igual "$segunda|$primera" "$(tr -d '\r' <"$tavdirec" | grep -v '^$' | paste -sd '|')" "TavDirec.ZUL names the chosen database first"
e2e_igual 1 "$(grep -ci 'segunda.mdb' "$tavdirec")" "the chosen database is written once"
kill -0 "$E2E_PID" || e2e_falla "the station ended"

# ---- a second station on the plant says so and ends; the first runs on
primera_estacion=$E2E_PID
e2e_arranca_estacion "$planta"
segunda_estacion=$E2E_PID
e2e_mensaje
e2e_tecla Return
n=0
while kill -0 "$segunda_estacion" 2>/dev/null; do
  sleep 0.2; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 5)) ] || e2e_falla "the second station did not end"
done
E2E_PID=$primera_estacion
kill -0 "$E2E_PID" || e2e_falla "the first station ended with the second"
e2e_hay_ventana '^Estación de Adquisición' || e2e_falla "the first station's window is gone"
