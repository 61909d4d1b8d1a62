#!/usr/bin/env bash
# The catalog configurator on a real display: opened from the configuration menu with the
# keyboard on the sample sheet, its characteristic level entered by a click, the settings of
# DIAM edited (the general row, kept by answering No) with one limit changed by keys and
# accepted: the catalog holds the limit and one more history row. Then DIAM's settings are
# copied and pasted onto LARGO through the paste dialog: LARGO's row takes them, with a
# history row dated today. A search without a match leaves no link current (Delete and a
# double click do nothing), and a link removed at the machine level leaves the machine box.
# usage: configurador.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
cat="$E2E_PLANTA/KSTR2012.MDB"
general="CXPMAQUI = '***' AND CXPPRODU = '***'"
esp="ESPMAQUI = '***' AND ESPPRODU = '***'"
hoy=$(date +%Y-%m-%d)
historia=$(e2e_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp AND ESPCARAC = 'DIAM'")

# ---- the configurator from Configurar > Base de datos, at the characteristic level
e2e_menu 1 1
e2e_espera_ventana 'Configurador del catálogo'
ktc=$E2E_VENTANA
# The configurator lays its controls out at 740 x 484 and scales them with its size.
e2e_clic_escalado "$ktc" 614 87 740 484      # the characteristic box: the format's columns, on DIAM
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes
e2e_foto configurador

# Opens the settings of the link list's characteristic; the general row is kept (No).
abre_parametros() {
  e2e_clic_escalado "$ktc" 576 63 740 484    # Parámetros
  e2e_mensaje                                # its settings come from the general row: edit it
  e2e_tecla Return
  e2e_espera_sin_ventana '^kstr2012$'
  e2e_espera_ventana '^Parámetros de la característica'
  e2e_espera "the settings editor to settle" e2e_ociosa
}
# From the first box (the column position) Shift+Tab wraps to the last buttons: Aceptar,
# Cancelar, Eliminar, Pegar (while enabled), Copiar.
boton_final() {
  local i
  for ((i = 0; i < $1; i++)); do e2e_tecla shift+Tab; done
  e2e_tecla space
}

# ---- the upper specification limit of DIAM, six fields after the position
abre_parametros
e2e_tecla Tab Tab Tab Tab Tab Tab
e2e_tecla ctrl+a
e2e_teclea "10.07"
e2e_foto parametros-diam
e2e_tecla shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab   # back to the position
boton_final 1                                # Aceptar
e2e_espera_sin_ventana '^Parámetros de la característica'
e2e_sin_mensajes
e2e_igual "10.07" "$(e2e_sql "$cat" "SELECT CXPLSUPE FROM CXP WHERE $general AND CXPCARAC = 'DIAM'")" \
  "the upper specification limit of DIAM in the catalog"
e2e_igual "$((historia + 1))" "$(e2e_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp AND ESPCARAC = 'DIAM'")" \
  "one history row more for DIAM"
e2e_igual "10.07|10.0|9.95" "$(e2e_sql "$cat" "SELECT ESPLSUPE, ESPLMEDE, ESPLINFE FROM ESP
  WHERE $esp AND ESPCARAC = 'DIAM' AND ESPFECHA LIKE '$hoy%'" | sed 's/|10|/|10.0|/')" "today's history row of DIAM"

# ---- copy DIAM's settings, close the editor without writing
e2e_espera_ventana 'Configurador del catálogo'
abre_parametros
boton_final 4                                # Copiar (Pegar is disabled)
e2e_tecla Escape
e2e_espera_sin_ventana '^Parámetros de la característica'
e2e_sin_mensajes

# ---- LARGO found through the link list's search box, its settings opened, DIAM's pasted
e2e_espera_ventana 'Configurador del catálogo'
e2e_clic_escalado "$ktc" 518 444 740 484     # the link list's search box
e2e_teclea LARGO
e2e_espera "the configurator to settle" e2e_ociosa
historia=$(e2e_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp AND ESPCARAC = 'LARGO'")
abre_parametros
boton_final 4                                # Pegar
e2e_espera_ventana '^Copiar parámetros$'
e2e_foto copiar-parametros
e2e_tecla Tab space                          # past "Todas" to the copy button
e2e_mensaje                                  # the count of copied characteristics
e2e_tecla Return
e2e_espera_sin_ventana '^Copiar parámetros$'
e2e_espera_sin_ventana '^Parámetros de la característica'
e2e_sin_mensajes
e2e_igual "$(e2e_sql "$cat" "SELECT CXPLSUPE, CXPLMEDE, CXPLINFE, CXPTSUBG, CXPDECIM FROM CXP WHERE $general AND CXPCARAC = 'DIAM'")" \
  "$(e2e_sql "$cat" "SELECT CXPLSUPE, CXPLMEDE, CXPLINFE, CXPTSUBG, CXPDECIM FROM CXP WHERE $general AND CXPCARAC = 'LARGO'")" \
  "LARGO's settings are DIAM's"
e2e_igual "$((historia + 1))" "$(e2e_sql "$cat" "SELECT count(*) FROM ESP WHERE $esp AND ESPCARAC = 'LARGO'")" \
  "one history row more for LARGO"
e2e_igual "10.07" "$(e2e_sql "$cat" "SELECT ESPLSUPE FROM ESP WHERE $esp AND ESPCARAC = 'LARGO' AND ESPFECHA LIKE '$hoy%'")" \
  "LARGO's history row of today holds DIAM's limit"

# ---- a search that finds no characteristic leaves none current in the link list: Delete
# there asks nothing and removes nothing, a double click below its rows opens no settings
cxf=$(e2e_sql "$cat" "SELECT count(*) FROM CXF WHERE CXFFORMA = 'F1'")
e2e_clic_escalado "$ktc" 518 444 740 484     # the link list's search box
e2e_tecla ctrl+a
e2e_teclea ZZ
e2e_tecla Tab                                # into the link list
e2e_tecla Delete
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes
e2e_clic_escalado "$ktc" 554 390 740 484     # the link list, below its four rows
xdotool click --repeat 2 --delay 80 1        # a double click there
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes
e2e_no_hay_ventana '^Parámetros de la característica' || e2e_falla "a double click opened the settings of no link"
e2e_foto configurador-sin-coincidencia
e2e_igual "$cxf" "$(e2e_sql "$cat" "SELECT count(*) FROM CXF WHERE CXFFORMA = 'F1'")" "the format keeps its characteristics"

# ---- machine M2 taken off station E1 at the machine level: the machine box no longer holds
# M2, so the next level links to M1 (the product "***", found by the master search and F4)
e2e_clic_escalado "$ktc" 614 39 740 484      # the machine box: the station's machines
e2e_espera "the configurator to settle" e2e_ociosa
e2e_clic_escalado "$ktc" 518 444 740 484     # the link list's search box
e2e_tecla ctrl+a
e2e_teclea M2
e2e_tecla Tab                                # into the link list, on M2
e2e_tecla Delete
e2e_espera_sql "$cat" "SELECT count(*) FROM MXE WHERE MXEESTAC = 'E1' AND MXEMAQUI = 'M2'" 0
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes
e2e_foto configurador-enlace-quitado
e2e_clic_escalado "$ktc" 126 87 740 484      # the product box: the machine's products
e2e_espera "the configurator to settle" e2e_ociosa
e2e_clic_escalado "$ktc" 150 444 740 484     # the master list's search box
e2e_tecla ctrl+a
e2e_teclea '***'
e2e_tecla Tab F4                             # into the master list, and link its row
e2e_espera_sql "$cat" "SELECT count(*) FROM PXM WHERE PXMPRODU = '***'" 1
e2e_sin_mensajes
e2e_igual "M1" "$(e2e_sql "$cat" "SELECT trim(PXMMAQUI) FROM PXM WHERE PXMPRODU = '***'")" \
  "the product is linked to the machine the box shows, not to the removed M2"

# ---- the configurator closes by its close box
e2e_espera_ventana 'Configurador del catálogo'
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Configurador del catálogo'
e2e_sin_mensajes
e2e_cierra
