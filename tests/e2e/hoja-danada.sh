#!/usr/bin/env bash
# A damaged sample sheet and a chart setting out of range, as a user meets them on a real
# display: the chart settings file holds an EWMA weight of 2, which a box tells at start
# before the login; the sample sheet holds 200 random bytes (rows out of order and numbered
# twice). Walking the lists to it opens it, and reading its rows meets the damage; taking
# its format again repairs it, with a box that tells the rows saved and lost, and the sheet
# shows its samples with the program at hand (this is where it once froze). After the
# program ends: the original is kept whole beside the sheet, the repaired sheet passes its
# check, and no hidden work file is left.
# usage: hoja-danada.sh <kstr2012> <kstrplanta> <plant-template> <damaged-sheet>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_DANADA="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
E2E_PLANTA="$E2E_RAIZ/planta"
e2e_planta_nueva "$E2E_PLANTA"
E2E_HOJA="$E2E_PLANTA/F1/M1/P1.mdb"
cp "$E2E_DANADA" "$E2E_HOJA"
chmod u+w "$E2E_HOJA"
rm -f "$E2E_HOJA-wal" "$E2E_HOJA-shm"
danado=$(md5sum < "$E2E_HOJA")
ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
sed -i '$ s/^0\.2\r$/2\r/' "$ajustes"
e2e_igual '2' "$(tail -1 "$ajustes" | tr -d '\r')" "the weight written out of range"

# ---- the start tells the weight out of range, then the login goes on as always
e2e_arranca "$E2E_PLANTA"
e2e_mensaje
e2e_foto ajustes-fuera-de-rango
e2e_tecla Return
e2e_primer_ingreso "$E2E_NUEVA_CLAVE"
e2e_espera_lista                  # the station list, guided
e2e_principal || e2e_falla "no main window after the login"

# ---- station, machine, product and format with Enter: the sheet opens, and reading its
# rows meets the damage
for i in estación máquina producto formato; do
  e2e_espera_lista
  e2e_tecla Return
  [ "$i" = formato ] || e2e_espera "the list after the $i" e2e_lista_cambio
done
e2e_espera_sin_lista
e2e_espera "the sheet to have the keyboard" e2e_principal_con_foco
e2e_espera "the sheet to be loaded" e2e_ociosa
e2e_foto hoja-danada

# ---- the format taken again: the sheet is repaired (a box tells what was saved and lost)
# and shows its samples, the program at hand
e2e_clic 1000 57
e2e_espera_lista
e2e_tecla Return
e2e_mensaje
e2e_foto reparacion
e2e_tecla Return
e2e_espera "the sheet to have the keyboard" e2e_principal_con_foco
e2e_espera "the sheet's samples on screen" e2e_hoja_vista
e2e_espera "the sheet to be loaded" e2e_ociosa
e2e_sin_mensajes
e2e_foto hoja-reparada
e2e_cierra

# ---- the files: the original whole beside the repaired sheet, no work file left
guardados=("$E2E_PLANTA"/F1/M1/P1.mdb.*.danado)
[ -f "${guardados[0]}" ] || e2e_falla "the damaged original was not kept"
e2e_igual "$danado" "$(md5sum < "${guardados[0]}")" "the original kept byte for byte"
e2e_igual ok "$(e2e_sql "$E2E_HOJA" 'PRAGMA integrity_check')" "the repaired sheet's check"
filas=$(e2e_sql "$E2E_HOJA" 'SELECT count(*) FROM Datos')
[ "$filas" -gt 300 ] || e2e_falla "the repaired sheet holds $filas rows only"
e2e_log "ok: the repaired sheet holds $filas rows"
restos=$(find "$E2E_PLANTA" -name '.*.repara-*' -o -name '.*.reparada-*' | wc -l)
e2e_igual 0 "$restos" "hidden work files left"
