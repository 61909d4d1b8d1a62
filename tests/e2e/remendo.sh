#!/usr/bin/env bash
# The repair tool on the sample plant with real input: its window comes to the front with the
# plant's database in its upper frame; its three buttons, pressed in turn from the keyboard,
# each leave a dated backup and end with the closing text in the label (read through the
# clipboard); the clean-up takes out an orphan link row, the rebuild keeps every row. A second
# start on a plant whose KTDirec.ZUL names a server shows the window, then the refusal, and
# ends with a non-zero status.
# usage: remendo.sh <kstr2012> <kstrplanta> <plant-template> <Remendo2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_REMENDO2012="$4"
source "$(dirname "$0")/lib.sh"
command -v xclip >/dev/null || e2e_falla "xclip is missing: run scripts/setup.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
conf="$planta/KSTR2012.MDB"
tablas="AXC CAR CXF CXP ESP EST EXU FRM FXP INS MAQ MXE PRO PXM TEX USU"
# Every row of the sixteen tables, in a fixed order (the tool holds the file only while an
# action runs, so it is read between actions).
filas() {
  local t
  for t in $tablas; do e2e_sql "$conf" "SELECT '$t', * FROM $t" | sort; done | md5sum
}
respaldos() { find "$planta" -maxdepth 1 -name 'KSTR2012_BackUp_*.MDB' | wc -l; }
# The label's text: it has the keyboard; selected whole and copied.
etiqueta() { xdotool key --delay 60 ctrl+a ctrl+c; xclip -o -selection clipboard 2>/dev/null; }
terminada() { [[ "$(etiqueta)" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}\ \ Proceso\ terminado\.$ ]]; }

# ---- the main program's first start writes the settings the tool reads
e2e_arranca "$planta"
e2e_espera_ventana '^ADMIN$'
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true
antes=$(filas)

# ---- the window, in front, with the plant's database named
e2e_arranca_remendo "$planta"
e2e_espera_ventana '^Kestrion v\.1\.0$'
ventana=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto remendo

# ---- button 1 has the keyboard: backup and compaction. The label is reached past the two
# other buttons and the five of the lower frame, once the action has ended (the buttons are
# held back while it works).
e2e_tecla space
e2e_espera "the first backup" eval '[ "$(respaldos)" -eq 1 ]'
e2e_espera "the action to end" e2e_ociosa
e2e_tecla Tab Tab Tab Tab Tab Tab Tab Tab
e2e_espera "the closing text after the repair" terminada
e2e_sin_mensajes
e2e_foto reparada
e2e_igual "$antes" "$(filas)" "every row after the repair"

# ---- button 2, with an orphan link row of a user that does not exist
e2e_sql "$conf" "INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('NADIE', 'E1')"
e2e_tecla shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
e2e_espera "the second backup" eval '[ "$(respaldos)" -eq 2 ]'
e2e_espera "the action to end" e2e_ociosa
e2e_tecla Tab Tab Tab Tab Tab Tab Tab
e2e_espera "the closing text after the clean-up" terminada
e2e_sin_mensajes
e2e_igual 0 "$(e2e_sql "$conf" "SELECT count(*) FROM EXU WHERE EXUUSUAR = 'NADIE'")" "the orphan row is gone"
e2e_igual "$antes" "$(filas)" "every other row after the clean-up"

# ---- button 3: the rebuild
e2e_tecla shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
e2e_espera "the third backup" eval '[ "$(respaldos)" -eq 3 ]'
e2e_espera "the action to end" e2e_ociosa
e2e_tecla Tab Tab Tab Tab Tab Tab
e2e_espera "the closing text after the rebuild" terminada
e2e_sin_mensajes
e2e_foto reconstruida
e2e_igual "$antes" "$(filas)" "every row after the rebuild"
[ ! -e "$planta/KSTRNVA.MDB" ] || e2e_falla "the rebuild left its work file"
e2e_igual "ok" "$(e2e_sql "$conf" "PRAGMA integrity_check")" "the rebuilt database checks sound"

# ---- closing the window ends the tool
E2E_VENTANA=$ventana
xdotool key alt+F4
n=0
while kill -0 "$E2E_PID" 2>/dev/null; do
  sleep 0.2; n=$((n + 1)); [ $n -lt $((E2E_ESPERA * 5)) ] || e2e_falla "the tool did not end"
done

# ---- a plant on a server is refused over the shown window
sed -i '3s/.*/[SQLSERVER]\r/' "$planta/ZUL/KTDirec.ZUL"
e2e_arranca_remendo "$planta"
e2e_espera "the window" e2e_hay_ventana '^Kestrion v\.1\.0$'
e2e_mensaje
e2e_foto rechazo
e2e_tecla Return
estado=0
wait "$E2E_PID" || estado=$?
[ "$estado" -ne 0 ] || e2e_falla "the refused start ended with status 0"
e2e_log "refused with status $estado"
