#!/usr/bin/env bash
# The channel set-up editor on a real display with real input: "Configurar" on port 1 opens
# it; a channel and a sequence are typed and an operator is picked from the list with the
# arrow keys; meanwhile an instrument on COM2 (a socat pseudo terminal) sends a reading, which
# is recorded under port 2's own set-up. The save stores the sequence, which the station
# numbers 1 of its channel; opened again the editor shows it, and it is deleted.
# usage: estacion-canales.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v socat >/dev/null || e2e_falla "socat is missing: run scripts/setup.sh"
planta="$E2E_RAIZ/planta"
e2e_planta_estacion "$planta"
tav="$planta/TavConf2012.mdb" cat="$planta/KSTR2012.MDB"

# ---- an instrument on COM2 with its sheet; port 1 is the one set up
socat pty,raw,echo=0,link="$E2E_RAIZ/com2a" pty,raw,echo=0,link="$E2E_RAIZ/com2b" 2>>"$E2E_ARTEFACTOS/socat.log" &
E2E_PIDS+=($!)
n=0
until [ -e "$E2E_RAIZ/com2a" ]; do
  sleep 0.1; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 10)) ] || e2e_falla "socat made no pty"
done
printf 'COM2=%s\r\n' "$E2E_RAIZ/com2a" >>"$planta/ZUL/KTInstal.ZUL"
e2e_sql "$cat" "INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSTERMI) VALUES
  ('BAL', 'RS-232', '9600', 'N', '8', '1', '13');
  INSERT INTO USU (USUCLAVE, USUDESCR, USUCONTR) VALUES ('ANA', 'Ana Pérez', 'x'), ('BETO', 'Beto Gil', 'x')"
e2e_sql "$tav" "INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (1, 'Banco', 'NADA', 0), (2, 'Báscula', 'BAL', -1);
  INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (2, 1, '');
  INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Forma, Maqui, Produ, Carac, DTMP) VALUES
  (2, 1, 1, 'ADMIN', 'E1', 'F1', 'M2', 'P1', 'LECT1', 0)"
datos=$(tr -d '\r' <"$planta/ZUL/KTDirec.ZUL" | sed -n 5p)
[ -n "$datos" ] || e2e_falla "no data folder in KTDirec.ZUL"
mkdir -p "$datos/F1/M2"
e2e_sql "$datos/F1/M2/P1.MDB" "CREATE TABLE [Datos] ([N] INTEGER PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL,
  [TURNO] SMALLINT NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, [LECT1] DOUBLE)"
tercero=$(e2e_sql "$cat" "SELECT USUCLAVE FROM USU ORDER BY USUCLAVE LIMIT 1 OFFSET 2")
[ -n "$tercero" ] || e2e_falla "fewer than three users"

e2e_arranca_estacion "$planta"
e2e_espera_ventana '^Estación de Adquisición'
estacion=$E2E_VENTANA
e2e_espera_color "$estacion" 771 126 '#00FF00'   # the lamp of port 2
e2e_sin_mensajes

# Opens the editor of port 1 from the station window.
abre_editor() {
  E2E_VENTANA=$estacion
  e2e_clic_en 36 100    # the tab of port 1
  e2e_clic_en 449 40    # "Configurar"
  e2e_espera_ventana '^Configuración de Conexión y Canal COM1$'
  editor=$E2E_VENTANA
  read -r ancho alto < <(xwininfo -id "$editor" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
}
# The buttons stand in the right column from the top: "Grabar", then "Eliminar".
boton() { e2e_clic_en $((ancho - 66)) $((22 + ($1 - 1) * 28)); }

# ---- channel 5, sequence 2, an operator picked with the arrow keys
abre_editor
e2e_tecla ctrl+a; e2e_teclea 5        # the channel field has the focus
e2e_tecla Tab Tab ctrl+a; e2e_teclea 2
# The channel's description after the numbers, which load the page.
e2e_tecla shift+Tab; e2e_teclea "Prueba"
e2e_tecla Tab Tab                     # the operator: its list opens below
e2e_clic_en $((ancho / 2)) $((alto - 40))
e2e_tecla ctrl+Home Down Down
# A reading on port 2 while the editor is open goes to port 2's sheet.
printf '7.5\r' >"$E2E_RAIZ/com2b"
e2e_espera_sql "$datos/F1/M2/P1.MDB" "SELECT group_concat(LECT1 || '/' || OPERADOR) FROM Datos" "7.5/ADMIN"
e2e_foto canales-lista
e2e_sin_mensajes
boton 1
e2e_espera_sin_ventana_id "$editor"
e2e_sin_mensajes
# The station numbered the new sequence 1 of its channel.
e2e_igual "1|5|1|$tercero" "$(e2e_sql "$tav" "SELECT Puert, Canal, Secue, Opera FROM COMCONFI WHERE Puert = 1")" \
  "the stored sequence"
e2e_igual "1|5|Prueba" "$(e2e_sql "$tav" "SELECT Puert, Canal, Descr FROM COMCANALES WHERE Puert = 1")" "the channel"

# ---- opened again the sequence is there; then it is deleted
abre_editor
e2e_tecla ctrl+a; e2e_teclea 5
e2e_foto canales-de-nuevo
e2e_tecla shift+Tab                   # the connection: the instrument connections listed
e2e_foto canales-conexiones
boton 2
e2e_mensaje
e2e_tecla shift+Tab space             # "Yes" (No is the default)
e2e_espera_sin_ventana_id "$editor"
e2e_espera_sql "$tav" "SELECT count(*) FROM COMCONFI WHERE Puert = 1" 0
e2e_igual 1 "$(e2e_sql "$tav" "SELECT count(*) FROM COMCANALES WHERE Puert = 1")" "the channel row stays"
E2E_VENTANA=$estacion
e2e_sin_mensajes
e2e_termina
e2e_igual ok "$(e2e_sql "$tav" "PRAGMA integrity_check")" "the configuration database is whole"
