#!/usr/bin/env bash
# The routers' channel editors and their chooser on a real display with real input, on the
# sample plant with the routers' sample channel: in each router the channel's editor opened
# by its button, the product picked from its list by a click and saved (the Excel and SQL
# editors ask whether to carry it over to the machine's other channels; No), the grid shows
# the new product; in the SQL router the chooser switches to another database typed by keys,
# and back to the first picked from its list.
# usage: ruteadores-canales.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012> <TavExcel2012> <TavSQL2012> <TavDDE2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
excel="$5" sql="$6" dde="$7"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_estacion "$planta"
"$E2E_KSTRPLANTA" --canales "$planta" >/dev/null
tav="$planta/TavConf2012.mdb"

ancho() { e2e_geometria "$E2E_VENTANA" | sed 's/x.*//'; }

# edita EXE TITLE TABLE PHOTO TABS QUESTION: the product of channel 1 becomes P2.
edita() {
  e2e_arranca_ruteador "$1" "$planta"
  e2e_espera_portada
  e2e_espera_ventana "$2"
  principal=$E2E_VENTANA
  e2e_foto "$4"
  # "Configurar", beside the start button at the window's top right.
  e2e_clic_en "$(( $(ancho) - 150 ))" 20
  e2e_espera_ventana '^Configuración (de Conexión y Canal|del Puerto) 1$'
  editor=$E2E_VENTANA
  e2e_foto "$4-editor"
  # Tab to the product: its list of the channel's machine opens under the fields.
  for _ in $(seq "$5"); do e2e_tecla Tab; done
  e2e_espera "the product list" e2e_quieta
  e2e_foto "$4-productos"
  # P2, the list's second row (the list fills the editor's lower part).
  alto=$(e2e_geometria "$editor" | sed 's/^[0-9]*x//; s/+.*//')
  e2e_clic_en 100 "$(( alto - 164 ))"
  e2e_espera "the editor to settle" e2e_quieta
  e2e_foto "$4-elegido"
  e2e_tecla alt+g
  if [ "$6" = 1 ]; then
    e2e_mensaje
    e2e_tecla Return   # No: this channel only
  fi
  e2e_espera_sin_ventana '^Configuración (de Conexión y Canal|del Puerto) 1$'
  e2e_igual "P2" "$(e2e_sql "$tav" "SELECT trim(Produ) FROM $3 WHERE PUERT = 1")" "the product stored by $4"
  # The grid reloads a few seconds after the editor closes.
  E2E_VENTANA=$principal
  sleep 5
  e2e_espera "the window to settle" e2e_quieta
  e2e_sin_mensajes
  e2e_foto "$4-guardado"
}

edita "$excel" '^Ruteador Excel -> Kestrion v\.1\.0$' XLSCONFI excel 7 1
e2e_termina
edita "$dde" '^Ruteador DDE -> Kestrion v\.1\.0$' DDECONFI dde 6 0
e2e_termina
edita "$sql" '^Ruteador SQL -> Kestrion v\.1\.0$' SQLCONFI sql 6 1

# The chooser: another database typed, then the first one picked from the list.
otra="$planta/otra.mdb"
sqlite3 "$tav" ".backup '$otra'"
e2e_sql "$otra" "UPDATE SQLCONFI SET Descr = 'Canal de la otra base' WHERE PUERT = 1"
e2e_clic_en "$(( $(ancho) - 60 ))" 20
e2e_espera_ventana '^Configuración$'
e2e_tecla ctrl+a
e2e_teclea "$otra"
e2e_foto "sql-elige-1"
e2e_tecla Tab Tab space
e2e_espera_sin_ventana '^Configuración$'
E2E_VENTANA=$principal
e2e_espera "the window to settle" e2e_quieta
e2e_sin_mensajes
e2e_foto "sql-otra-base"
e2e_igual "$otra" "$(head -1 "$planta/ZUL/TavDirec.ZUL" | tr -d '\r')" "the first line of TavDirec.ZUL"
# Back: the first database is the list's second entry now.
e2e_clic_en "$(( $(ancho) - 60 ))" 20
e2e_espera_ventana '^Configuración$'
e2e_tecla Down
e2e_foto "sql-elige-2"
e2e_tecla Tab Tab space
e2e_espera_sin_ventana '^Configuración$'
E2E_VENTANA=$principal
e2e_espera "the window to settle" e2e_quieta
e2e_sin_mensajes
e2e_foto "sql-primera-base"
e2e_igual "$tav" "$(head -1 "$planta/ZUL/TavDirec.ZUL" | tr -d '\r')" "the first line of TavDirec.ZUL again"
e2e_termina
e2e_log "passed"
