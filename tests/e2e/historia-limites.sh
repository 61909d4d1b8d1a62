#!/usr/bin/env bash
# The limit history of a characteristic on a real display: the configurator opened from the
# configuration menu on the sample sheet, DIAM's settings opened (the general row, kept by
# answering No), the history window opened by a click on a limit column's caption. A new row
# is written there by keys, dated and with its upper specification limit typed; the window
# closes and the catalog holds the row, no message box comes.
# usage: historia-limites.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
cat="$E2E_PLANTA/KSTR2012.MDB"
esp="ESPMAQUI = '***' AND ESPPRODU = '***' AND ESPCARAC = 'DIAM'"
historia=$(e2e_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp")

# ---- the configurator from Configurar > Base de datos, at the characteristic level, on DIAM
e2e_menu 1 1
e2e_espera_ventana 'Configurador del catálogo'
ktc=$E2E_VENTANA
e2e_clic_escalado "$ktc" 614 87 740 484      # the characteristic box: the format's columns, on DIAM
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes

# ---- DIAM's settings; their general row is edited (No)
e2e_clic_escalado "$ktc" 576 63 740 484      # Parámetros
e2e_mensaje
e2e_tecla Return
e2e_espera_sin_ventana '^kstr2012$'
e2e_espera_ventana '^Parámetros de la característica'
cxp=$E2E_VENTANA
e2e_espera "the settings editor to settle" e2e_ociosa
e2e_foto parametros

# ---- the history window, by a click on the caption over the specification limits
e2e_clic_en 154 210                          # "Lím. especificación", over the limit boxes
e2e_espera_ventana '^Especificaciones'
e2e_espera "the history window to settle" e2e_ociosa
e2e_foto historia
his=$E2E_VENTANA

# ---- a new row: from the first row down to the empty one, its date and its upper limit by
# keys; going back up writes it
e2e_tecla Down Right Right Right
e2e_teclea "2026-06-01"
e2e_tecla Tab Tab Tab
e2e_teclea "10.06"
e2e_tecla Return
e2e_tecla Up
e2e_espera_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp" "$((historia + 1))"
e2e_sin_mensajes
e2e_foto historia-fila
e2e_tecla alt+F4
e2e_espera_sin_ventana_id "$his"
e2e_sin_mensajes
e2e_espera_ventana '^Parámetros de la característica'
# a new row starts from limits 0, 0.5 and 1; only the upper specification limit was typed
e2e_igual "2026-06-01|0.0|0.5|10.06|1.0" "$(e2e_sql "$cat" "SELECT substr(ESPFECHA, 1, 10), ESPLINFE, ESPLMEDE,
  ESPLSUPE, ESPLSUPN FROM ESP WHERE $esp AND ESPFECHA LIKE '2026-06-01%'")" "the new history row of DIAM"
e2e_igual "1" "$(e2e_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp AND ESPFECHA LIKE '2020-01-01%' AND ESPLSUPE = 10.05")" \
  "the first history row of DIAM is as it was"
e2e_foto parametros-tras-historia           # its limit boxes now show the newest row's
e2e_tecla Escape
e2e_espera_sin_ventana '^Parámetros de la característica'
e2e_sin_mensajes
e2e_igual "10.05" "$(e2e_sql "$cat" "SELECT CXPLSUPE FROM CXP WHERE CXPMAQUI = '***' AND CXPPRODU = '***'
  AND CXPCARAC = 'DIAM'")" "the settings, left without accepting, keep their limit"
e2e_espera_ventana 'Configurador del catálogo'
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Configurador del catálogo'
e2e_sin_mensajes
e2e_cierra
