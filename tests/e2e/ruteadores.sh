#!/usr/bin/env bash
# The three routers on a real display with real input, on a plant where the main program and
# the station have started once and the routers have their sample channel: each shows its
# splash and then its window with the channel grid; the Excel and SQL windows ignore their
# close box and may run twice; a second DDE router says so and ends; SIGTERM ends each with
# status 0.
# usage: ruteadores.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012> <TavExcel2012> <TavSQL2012> <TavDDE2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
excel="$5" sql="$6" dde="$7"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_estacion "$planta"
"$E2E_KSTRPLANTA" --canales "$planta" >/dev/null
tav="$planta/TavConf2012.mdb"
for t in XLSCONFI SQLCONFI DDECONFI; do
  e2e_igual "1|DIAM" "$(e2e_sql "$tav" "SELECT PUERT || '|' || Carac FROM $t")" "the sample channel of $t"
done

# Each router: splash, then its window in front with the keyboard.
arranca() {   # arranca EXE TITLE PHOTO
  e2e_arranca_ruteador "$1" "$planta"
  e2e_espera_portada
  e2e_foto "$3-portada"
  e2e_espera_ventana "$2"
  e2e_sin_mensajes
  e2e_foto "$3"
}

for r in "$excel|^Ruteador Excel -> Kestrion v\.1\.0\$|excel" "$sql|^Ruteador SQL -> Kestrion v\.1\.0\$|sql"; do
  IFS='|' read -r exe titulo foto <<<"$r"
  arranca "$exe" "$titulo" "$foto"
  primero=$E2E_PID ventana=$E2E_VENTANA
  # The close box does nothing.
  e2e_tecla alt+F4
  e2e_espera "the window to keep the keyboard" e2e_tiene_foco
  kill -0 "$primero" || e2e_falla "$foto ended from its close box"
  e2e_hay_ventana "$titulo" || e2e_falla "the $foto window went from its close box"
  # Its start button (at the window's top right) switches polling on and off.
  e2e_clic_en "$(( $(e2e_geometria "$E2E_VENTANA" | sed 's/x.*//') - 250 ))" 20
  e2e_foto "$foto-en-marcha"
  e2e_clic_en "$(( $(e2e_geometria "$E2E_VENTANA" | sed 's/x.*//') - 250 ))" 20
  e2e_sin_mensajes
  # A second one on the same plant runs beside it.
  arranca "$exe" "$titulo" "$foto-segundo"
  e2e_termina
  E2E_PID=$primero E2E_VENTANA=$ventana
  kill -0 "$E2E_PID" || e2e_falla "the first $foto router ended with the second"
  e2e_termina
done

# The DDE router: one per plant.
arranca "$dde" '^Ruteador DDE -> Kestrion v\.1\.0$' dde
primero=$E2E_PID
e2e_arranca_ruteador "$dde" "$planta"
segundo=$E2E_PID
e2e_mensaje
e2e_tecla Return
e2e_espera_fin "$segundo" "the second DDE router"
E2E_PID=$primero
e2e_hay_ventana '^Ruteador DDE -> Kestrion' || e2e_falla "the first DDE router's window is gone"
e2e_termina
e2e_log "passed"
