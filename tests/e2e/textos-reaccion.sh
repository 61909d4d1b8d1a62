#!/usr/bin/env bash
# The reaction text editor on a real display: opened from the settings editor of DIAM (reached
# through the catalog configurator) by its text button, a new key typed into the key list and
# a text of two hundred characters typed into the box and saved with the save button: the
# catalog holds the key, its first 198 characters in the first line and the rest in the second.
# usage: textos-reaccion.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
cat="$E2E_PLANTA/KSTR2012.MDB"
clave="ALTO-1"
texto=$(printf 'Detener la maquina y avisar al supervisor %02d. ' $(seq 1 5))
texto=${texto:0:200}
e2e_igual 200 "${#texto}" "the text to type is 200 characters long"

# ---- the configurator from Configurar > Base de datos, at the characteristic level
e2e_menu 1 1
e2e_espera_ventana 'Configurador del catálogo'
ktc=$E2E_VENTANA
e2e_clic_escalado "$ktc" 614 87 740 484      # the characteristic box: the format's columns, on DIAM
e2e_espera "the configurator to settle" e2e_ociosa
e2e_sin_mensajes

# ---- DIAM's settings (the general row, kept by answering No)
e2e_clic_escalado "$ktc" 576 63 740 484      # Parámetros
e2e_mensaje
e2e_tecla Return
e2e_espera_sin_ventana '^kstr2012$'
e2e_espera_ventana '^Parámetros de la característica'
e2e_espera "the settings editor to settle" e2e_ociosa
# From the first box Shift+Tab wraps to Aceptar, Cancelar, Eliminar, Copiar (Pegar is
# disabled) and then the text button.
e2e_tecla shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space

# ---- the text editor: a new key in the key list
e2e_espera_ventana '^Textos$'
e2e_espera "the text editor to settle" e2e_ociosa
e2e_foto textos-abierto
e2e_teclea "$clave"
e2e_tecla Return                             # the key passes its test and is written
e2e_espera "the text editor to settle" e2e_ociosa
e2e_sin_mensajes
e2e_espera_sql "$cat" "SELECT TEXCLAVE FROM TEX" "$clave"

# ---- the text typed into the box and saved with its button (the window is 612 x 406)
e2e_clic_en 300 150                          # the text box
e2e_teclea "$texto"
e2e_espera "the text editor to settle" e2e_ociosa
e2e_foto textos-texto
e2e_clic_en 526 386                          # Grabar ALTO-1
e2e_espera_sql "$cat" "SELECT TEXLIN01 FROM TEX WHERE TEXCLAVE = '$clave'" "${texto:0:198}"
e2e_igual "${texto:198}" "$(e2e_sql "$cat" "SELECT RTRIM(TEXLIN02) FROM TEX WHERE TEXCLAVE = '$clave'")" \
  "the last two characters in the second line (padded to its width)"
e2e_igual 1 "$(e2e_sql "$cat" "SELECT count(*) FROM TEX")" "one text in the catalog"
e2e_sin_mensajes
e2e_foto textos-grabado

# ---- the editor closes by its close box, the settings editor by Cancelar, the configurator
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Textos$'
e2e_sin_mensajes
e2e_espera_ventana '^Parámetros de la característica'
e2e_tecla Escape
e2e_espera_sin_ventana '^Parámetros de la característica'
e2e_sin_mensajes
e2e_espera_ventana 'Configurador del catálogo'
e2e_tecla alt+F4
e2e_espera_sin_ventana 'Configurador del catálogo'
e2e_sin_mensajes
e2e_cierra
e2e_igual "$clave|${texto:0:198}" "$(e2e_sql "$cat" "SELECT TEXCLAVE, TEXLIN01 FROM TEX")" \
  "the text kept in the catalog once the program has ended"
