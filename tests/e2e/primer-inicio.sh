#!/usr/bin/env bash
# The first start as a new user makes it, on a real display with real input: log in as ADMIN
# with the password printed for the fresh plant and change it, walk station, machine, product
# and format with the mouse and with Enter, type values into the sheet (within the limits,
# beyond the capture limits, a text, a decimal comma), press Home and type, close, start
# again and read the sheet file and its change log.
# usage: primer-inicio.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
hoja="$planta/F1/M1/P1.mdb"
filas=$(e2e_sql "$hoja" "SELECT count(*) FROM Datos")

# ---- login: the user list is entered as the window shows; its only user asks his password,
# which must be changed
e2e_arranca "$planta"
e2e_primer_ingreso "planta-2024"

# ---- station and machine with the mouse, product and format with Enter
e2e_espera_lista                  # the station list, guided: a pick moves on
e2e_clic_lista 1
e2e_espera_lista                  # the machine list
e2e_clic_lista 1
e2e_espera_lista                  # the product list
e2e_tecla Return
e2e_espera_lista                  # the format list
e2e_tecla Return
e2e_espera_sin_lista
e2e_sin_mensajes
e2e_foto hoja-abierta
