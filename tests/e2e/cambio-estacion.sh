#!/usr/bin/env bash
# Another station picked while a sheet is open, as a user does it: with the sample sheet of
# station E1 open, a click into the station list and a click on E2 close the sheet and enter
# the machine list of E2 at once, as at login; its machine, product and format taken with
# Enter open the sheet of E2's machine, and the catalog remembers the new station.
# usage: cambio-estacion.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

# Middles of the station and machine boxes inside the main window (DejaVu Sans).
X_IZQ=300 Y_ESTA=57 Y_MAQI=81
BLANCO='#FFFFFF'   # an enabled box; a disabled one is grey
blanco_en() { [ "$(e2e_color "$1" "$2")" = "$BLANCO" ]; }

e2e_inicio
# A second station of the administrator with machine M2 only; M2's sheet holds the sample
# rows too.
segunda_estacion() {
  e2e_sql "$E2E_PLANTA/KSTR2012.MDB" "INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES ('E2', 'Ensamble');
    INSERT INTO EXU (EXUUSUAR, EXUESTAC, EXUCOORX, EXUCOORY) VALUES ('ADMIN', 'E2', 40, 14);
    INSERT INTO MXE (MXEESTAC, MXEMAQUI, MXECOORX, MXECOORY) VALUES ('E2', 'M2', 30, 30);"
  mkdir -p "$E2E_PLANTA/F1/M2"
  cp "$E2E_HOJA" "$E2E_PLANTA/F1/M2/P1.mdb"
}
e2e_entra_admin segunda_estacion
catalogo="$E2E_PLANTA/KSTR2012.MDB"
e2e_abre_hoja_muestra             # E1, M1, P1, F1
e2e_foto hoja-e1

# ---- the station list entered by a click: the sheet closes; a click on E2 takes it and the
# machine list of E2 drops open with its one machine
e2e_clic $X_IZQ $Y_ESTA
e2e_espera_lista
e2e_filas_lista
e2e_igual 2 "${#E2E_FILAS[@]}" "the station list shows both stations"
e2e_clic_lista 2
e2e_espera "the machine list" e2e_lista_cambio
e2e_sin_mensajes
e2e_filas_lista
e2e_igual 1 "${#E2E_FILAS[@]}" "the machine list shows the one machine of E2"
e2e_igual 0 "$(blanco_en $X_IZQ $Y_MAQI && echo 0 || echo 1)" "the machine list is enabled"
e2e_foto maquinas-e2

# ---- machine, product and format with Enter, as at login: the sheet of M2 opens
e2e_tecla Return
e2e_espera "the product list" e2e_lista_cambio
e2e_tecla Return
e2e_espera "the format list" e2e_lista_cambio
e2e_tecla Return
e2e_espera_sin_lista
e2e_sin_mensajes
e2e_espera "the sheet to have the keyboard" e2e_principal_con_foco
e2e_espera "the sheet's samples on screen" e2e_hoja_vista
e2e_espera "the sheet to be loaded" e2e_ociosa
e2e_foto hoja-e2
e2e_cierra

# ---- what the opening remembered
e2e_igual "E2" "$(e2e_sql "$catalogo" "SELECT USUESTAC FROM USU WHERE USUCLAVE = 'ADMIN'")" "the user remembers E2"
e2e_igual "M2" "$(e2e_sql "$catalogo" "SELECT ESTMAQUI FROM EST WHERE ESTCLAVE = 'E2'")" "station E2 remembers M2"
e2e_igual "P1|F1" "$(e2e_sql "$catalogo" "SELECT MAQPRODU, MAQFORMA FROM MAQ WHERE MAQCLAVE = 'M2'")" \
  "machine M2 remembers P1 and F1"
