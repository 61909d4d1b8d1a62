#!/usr/bin/env bash
# The main window closed while it opens its sheet again: with the sample sheet open, Datos >
# Buscar en la Base de Datos opens the search; the search is closed with Alt+F4 and the main
# window right after it, while the sheet opens again. The program ends by itself, with status
# 0 and nothing on its log about a fault.
# usage: cierre-reapertura.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
e2e_principal || e2e_falla "no main window"
principal=$E2E_PRINCIPAL

# ---- Datos (the sixth menu) > B&uscar en la Base de Datos, closed; then the main window at once
e2e_menu_letra 6 u
e2e_espera_ventana '^Búsqueda General$'
e2e_espera "the search to have the keyboard" e2e_tiene_foco
e2e_foto busqueda-abierta
e2e_tecla alt+F4
xdotool windowactivate --sync "$principal" key alt+F4
e2e_espera_fin "$E2E_PID" "the program"
set +e
wait "$E2E_PID"
estado=$?
set -e
[ "$estado" -eq 0 ] || e2e_falla "the program ended with status $estado"
! grep -E 'AddressSanitizer|runtime error|Segmentation' "$E2E_ARTEFACTOS/kstr2012.log" ||
  e2e_falla "a fault on the program's log"
e2e_log "ok: closed while its sheet opened again, the program ended with status 0"
