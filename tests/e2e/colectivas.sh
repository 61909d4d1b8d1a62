#!/usr/bin/env bash
# The collective views as a user opens them: with the sample sheet open, chart button 2 shows
# the collective X-R chart of the sheet's characteristics and button 17 the box plots, both
# drawn without an error box; the box plots' "?" button opens the histogram options, which
# Escape leaves with the settings file untouched. The stratified histograms by day (chart 16)
# are drawn without an error box. The annotated picture (chart 29 of the chart
# menu) shows DIAM's label at the middle of the product picture: a click unfolds it and a
# second click folds it back.
# usage: colectivas.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

prepara() {
  e2e_sql "$E2E_PLANTA/KSTR2012.MDB" "UPDATE CXP SET CXPCOORX = 50, CXPCOORY = 50 WHERE CXPCARAC = 'DIAM';
                                      UPDATE CXP SET CXPCOORX = 10, CXPCOORY = 15 WHERE CXPCARAC = 'LARGO';
                                      UPDATE CXP SET CXPCOORX = 70, CXPCOORY = 20 WHERE CXPCARAC = 'PESO';
                                      UPDATE CXP SET CXPCOORX = 20, CXPCOORY = 80 WHERE CXPCARAC = 'RAYAS'"
  # Strata by day: characters 1 to 10 of FECHA (items 75 and 76 of the chart settings).
  local ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
  [ "$(sed -n 75p "$ajustes" | tr -d '\r')" = 1-16 ] || e2e_falla "GRAFPARM.ZUL has no grouping at item 75"
  sed -i '75s/.*/1-10\r/; 76s/.*/FECHA\r/' "$ajustes"
}
huella() { import -window "$1" rgb:- 2>/dev/null | md5sum; }

e2e_inicio
e2e_entra_admin prepara
e2e_abre_hoja_muestra

# ---- the collective X-R chart (button 2)
e2e_abre_grafica 2 '^Gráfico de control colectivo$'
colectiva=$E2E_VENTANA
e2e_espera "the collective chart to be drawn" e2e_imagen_quieta "$colectiva"
e2e_sin_mensajes
e2e_foto colectiva
colores=$(e2e_colores "$colectiva")
[ "$colores" -gt 20 ] || e2e_falla "the collective chart shows $colores colours only"
e2e_log "ok: the collective chart shows $colores colours"
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfico de control colectivo$'

# ---- the box plots (button 17) and their options left with Escape
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_abre_grafica 17 '^Diagramas de caja por característica$'
cajas=$E2E_VENTANA
e2e_espera "the box plots to be drawn" e2e_imagen_quieta "$cajas"
e2e_sin_mensajes
e2e_foto cajas
colores=$(e2e_colores "$cajas")
[ "$colores" -gt 10 ] || e2e_falla "the box plots show $colores colours only"
antes=$(md5sum <"$E2E_PLANTA/ZUL/GRAFPARM.ZUL")
alto=$(xwininfo -id "$cajas" | awk '/Height:/ {print $2}')
E2E_VENTANA=$cajas
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Configurar histograma$'
e2e_foto cajas-opciones
e2e_tecla Escape
e2e_espera_sin_ventana '^Configurar histograma$'
E2E_VENTANA=$cajas
e2e_espera "the box plots to be drawn again" e2e_imagen_quieta "$cajas"
e2e_sin_mensajes
e2e_igual "$antes" "$(md5sum <"$E2E_PLANTA/ZUL/GRAFPARM.ZUL")" "GRAFPARM.ZUL after Escape"
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Diagramas de caja por característica$'

# ---- the annotated picture (chart 29 of the chart menu): DIAM's label clicked open and closed
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_menu 2 29
e2e_espera_ventana '^Imagen anotada$'
imagen=$E2E_VENTANA
e2e_espera "the picture to be drawn" e2e_imagen_quieta "$imagen"
e2e_sin_mensajes
e2e_foto imagen
g=$(xwininfo -id "$imagen")
ancho=$(awk '/Width:/ {print $2}' <<<"$g") alto=$(awk '/Height:/ {print $2}' <<<"$g")
e2e_apunta "$imagen" $((ancho - 20)) $((alto - 10))
e2e_espera "the picture to settle" e2e_imagen_quieta "$imagen"
plegada=$(huella "$imagen")
# The label's top-left corner stands at the middle of the painted picture: page (320, 278.5).
x=$(( 320 * (ancho - 15) / 640 + 8 )) y=$(( 2785 * (alto - 64) / 4800 + 8 ))
E2E_VENTANA=$imagen
# The pointer leaves the label after each click, so no tool tip covers the picture.
e2e_clic_en "$x" "$y"
e2e_apunta "$imagen" $((ancho - 20)) $((alto - 10))
e2e_espera "the label to unfold" eval '[ "$(huella "$imagen")" != "$plegada" ] && e2e_imagen_quieta "$imagen"'
e2e_foto imagen-abierta
e2e_clic_en "$x" "$y"
e2e_apunta "$imagen" $((ancho - 20)) $((alto - 10))
e2e_espera "the label to fold back" eval '[ "$(huella "$imagen")" = "$plegada" ]'
e2e_sin_mensajes
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Imagen anotada$'
e2e_sin_mensajes

# ---- the stratified histograms (chart 16 of the chart menu), one per day in a grid of five
# rows: every title, scale and capability text inside its cell (looked at in the picture)
# (the chart menu opened a second time: its window no longer says it is a pop-up menu)
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_abre_menu 2 e2e_menu_abierto
for ((i = 1; i < 16; i++)); do e2e_tecla Down; done
e2e_tecla Return
e2e_espera_ventana '^Histogramas estratificados$'
estratos=$E2E_VENTANA
e2e_espera "the strata to be drawn" e2e_imagen_quieta "$estratos"
e2e_sin_mensajes
e2e_foto estratos
colores=$(e2e_colores "$estratos")
[ "$colores" -gt 10 ] || e2e_falla "the stratified histograms show $colores colours only"
e2e_log "ok: the stratified histograms show $colores colours"
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Histogramas estratificados$'
