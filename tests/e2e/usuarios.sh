#!/usr/bin/env bash
# Users on a real display: in the configurator's user list a new user is typed (key and
# name) and saved by leaving its row; the user dialog, opened for her by its button, gets a
# password, one more right and the X-S-R report (by the mnemonic of its box's caption) by keys
# and is accepted. The catalog is read once the program
# has ended: the USU row holds the name, the rights and a password other than the initial one.
# usage: usuarios.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
cat="$E2E_PLANTA/KSTR2012.MDB"
usu() { e2e_sql "$cat" "SELECT $1 FROM USU WHERE USUCLAVE = 'ANA'"; }

# ---- the configurator opens on its user list; the new row after the last user
e2e_menu 1 1
e2e_espera_ventana 'Configurador del catálogo'
ktc=$E2E_VENTANA
e2e_espera "the configurator to settle" e2e_ociosa
e2e_tecla Tab Tab                  # the user box, the search box, the user list
e2e_tecla Down                     # the new row
e2e_teclea ana                     # keys are kept in upper case
e2e_tecla Tab
e2e_teclea "Ana Prueba"
e2e_tecla Up                       # leaving the row saves it
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes
e2e_tecla Down                     # back on ANA: the user box shows her
e2e_espera "the configurator to settle" e2e_ociosa
e2e_foto usuario-nuevo

# ---- the user dialog for ANA: a password, the right to print, and the X-S-R report by the
# mnemonic of its caption
e2e_clic_escalado "$ktc" 68 15 740 484   # Usuarios
e2e_espera_ventana '^Usuario$'
e2e_espera "the user dialog to settle" e2e_ociosa
# From the name box: password, begin date, status, profile, e-mail, minutes, first and last
# column, then the rights boxes in their order of position (Imprimir is position 10).
e2e_tecla Tab
e2e_teclea "ana-2024"
for ((i = 0; i < 17; i++)); do e2e_tecla Tab; done
e2e_tecla space
e2e_tecla alt+x                    # the box captioned "&X, S, R" grants that report
e2e_foto usuario-derechos
e2e_tecla Return                   # the dialog's default button, Aceptar
e2e_espera_sin_ventana '^Usuario$'
e2e_sin_mensajes

e2e_espera_ventana 'Configurador del catálogo'
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Configurador del catálogo'
e2e_sin_mensajes
e2e_cierra
e2e_igual "00010100010000000000" "$(usu USUPODER)" "ANA's rights with Imprimir"
e2e_igual "11000000000000000000" "$(usu USUREPOR)" "ANA's reports: the data sheet (new users) and X, S, R"
e2e_igual "Ana Prueba|0" "$(usu "USUDESCR, USUSSTAT")" "ANA's name and status"
[ "$(usu USUCONTR)" != "$(e2e_sql "$cat" "SELECT USUCONTR FROM USU WHERE USUCLAVE = 'ADMIN'")" ] ||
  e2e_falla "ANA's password is ADMIN's"
e2e_igual "$(date +%Y-%m-%d)" "$(usu "substr(USUBEGIN, 1, 10)")" "ANA's password counts from today"
