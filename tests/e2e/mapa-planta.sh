#!/usr/bin/env bash
# The plant map as a supervisor walks it: with the sample sheet open, a click into the machine
# list and Escape leave the station's picture with a label per machine; a click on machine M2
# takes it and the product list follows; P2 and the format are taken in the lists and the new
# sheet is created on the question. A click into the format list and Escape then show the
# product's picture with a label per characteristic (the catalog places the characteristics
# of P2 on M2), and a click on one opens the sheet again. The catalog remembers M2, P2 and F1.
# usage: mapa-planta.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
# The characteristics of product P2 on machine M2 have settings of their own, placed on the
# product's picture below the lists.
planta="$E2E_RAIZ/planta"
catalogo="$planta/KSTR2012.MDB"
coloca_caracteristicas() {
  e2e_sql "$catalogo" "CREATE TEMP TABLE c AS SELECT * FROM CXP WHERE CXPMAQUI = '***' AND CXPPRODU = '***';
    UPDATE c SET CXPMAQUI = 'M2', CXPPRODU = 'P2', CXPCOORY = 70,
      CXPCOORX = CASE CXPCARAC WHEN 'DIAM' THEN 15 WHEN 'LARGO' THEN 35 WHEN 'PESO' THEN 55 ELSE 75 END;
    INSERT INTO CXP SELECT * FROM c;"
}
e2e_entra_admin coloca_caracteristicas
e2e_abre_hoja_muestra

# ---- the machine list entered by a click into it: closed with Escape it takes nothing and
# leaves the station's picture with its two machines
e2e_clic_hasta "the machine list" 300 80 e2e_hay_lista
e2e_tecla Escape
e2e_espera_sin_lista
e2e_clic_etiqueta 2 2             # M2, the second label from the left
e2e_foto mapa-maquinas
e2e_espera_lista                  # the product list of M2, guided
e2e_sin_mensajes
e2e_hay_etiquetas 2 || e2e_falla "the machine's picture shows ${#E2E_ETIQUETAS[@]} products, not 2"
e2e_foto mapa-productos
productos=$E2E_LISTA
e2e_tecla Down Return             # P2
e2e_espera "the format list" e2e_hay_otra_lista "$productos"
e2e_tecla Return                  # F1: the sheet F1/M2/P2 does not exist yet
e2e_mensaje
e2e_tecla Return                  # create it
e2e_espera_sin_ventana '^kstr2012$'
e2e_espera "the new sheet" test -f "$planta/F1/M2/P2.mdb"
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_espera "the opened sheet to settle" e2e_imagen_quieta "$E2E_PRINCIPAL"
e2e_sin_mensajes

# ---- the format list entered by a click and left with Escape: the product's picture with
# the four characteristics; a click on LARGO opens the sheet
e2e_clic_hasta "the format list" 950 56 e2e_hay_lista
e2e_tecla Escape
e2e_espera_sin_lista
e2e_clic_etiqueta 4 2
e2e_foto mapa-caracteristicas
e2e_espera "the sheet to open from the map" e2e_etiquetas_idas
e2e_espera "the sheet to be loaded" e2e_ociosa
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_espera "the opened sheet to settle" e2e_imagen_quieta "$E2E_PRINCIPAL"
e2e_sin_mensajes
e2e_foto hoja-desde-mapa

# ---- what the opening remembers in the catalog
e2e_igual "M2" "$(e2e_sql "$catalogo" "SELECT ESTMAQUI FROM EST WHERE ESTCLAVE = 'E1'")" "the station remembers M2"
e2e_igual "P2|F1" "$(e2e_sql "$catalogo" "SELECT MAQPRODU, MAQFORMA FROM MAQ WHERE MAQCLAVE = 'M2'")" \
  "machine M2 remembers P2 and F1"
e2e_igual 0 "$(e2e_sql "$planta/F1/M2/P2.mdb" "SELECT count(*) FROM Datos")" "the new sheet has no samples"
e2e_cierra
