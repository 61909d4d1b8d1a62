#!/usr/bin/env bash
# The audit trail on a real display: a value typed over a stored one in the sample sheet
# leaves a change-log line; the audit window, opened from the reports menu with the keyboard,
# shows it, and its export writes the proposed RA_Log_ file in the program folder with it.
# usage: auditoria.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
antes=$(e2e_sql "$E2E_HOJA" "SELECT DIAM FROM Datos WHERE N = 360")

# ---- a stored value changed: the last stored row, first characteristic
e2e_tecla Up
e2e_teclea 10
e2e_tecla Return
e2e_espera_sql "$E2E_HOJA" "SELECT count(*) FROM Log WHERE ACCION LIKE 'Cambio: N=360 DIAM%'" 1
e2e_sin_mensajes
accion=$(e2e_sql "$E2E_HOJA" "SELECT ACCION FROM Log")
e2e_igual "Cambio: N=360 DIAM $(printf '%.3f' "$antes") por 10.000" "$accion" "the change-log line"

# ---- the audit window from Reportes, its fifth enabled entry on this sheet (after the data
# sheet, means, certificate and free Pareto reports)
e2e_menu 3 5
e2e_espera_ventana '^Rastreo de Auditoría$'
auditoria=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto auditoria

# ---- export of the change log: Alt+X reaches the first export button, the proposed name is kept
e2e_tecla alt+x
e2e_tecla space
e2e_espera_ventana '^Exportar$'
e2e_tecla Return
e2e_espera_sin_ventana '^Exportar$'
e2e_sin_mensajes
archivo=""
buscar() { archivo=$(ls "$E2E_PLANTA"/RA_Log_*.xls 2>/dev/null | head -1); [ -s "$archivo" ]; }
e2e_espera "the exported change log" buscar
e2e_log "exported to $(basename "$archivo")"
ls "$E2E_PLANTA"/RA_Audit_*.xls >/dev/null 2>&1 && e2e_falla "the audit list was exported instead"
grep -q "$accion" "$archivo" || e2e_falla "the export lacks the line [$accion]: $(cat "$archivo")"
e2e_log "ok: the export holds the change-log line"

e2e_tecla Escape
e2e_espera_sin_ventana '^Rastreo de Auditoría$'
e2e_sin_mensajes
e2e_cierra
