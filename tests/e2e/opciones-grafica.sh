#!/usr/bin/env bash
# The options of a variables chart as a user sets them: from the X-R chart, its "?" button
# opens the options dialog, where one option is switched by keys and the subgroup size and
# the points per chart are typed (15 and 30); its run-rule button opens the run-rule editor
# on the tab of the chart's subgroup means, where one rule is switched by a click and the
# editor accepted; with "Guardar" ticked the options dialog accepted writes the chart
# settings file of the plant, which then holds what was typed, without an error box. The
# chart of 24 subgroups stands in 30 slots; with subgroups of 5 it has 72 points and as many
# slots; back at 15, the dialog shows and saves 30 again and the 24 subgroups stand in 30
# slots, not squeezed by the chart before. Escape after typing subgroups of 7 with "Guardar"
# ticked changes neither the file nor the chart. The chart closes.
# usage: opciones-grafica.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
e2e_entra_admin
e2e_abre_hoja_muestra
ajustes="$E2E_PLANTA/ZUL/GRAFPARM.ZUL"
[ -s "$ajustes" ] || e2e_falla "no chart settings file $ajustes"
cp "$ajustes" "$E2E_RAIZ/antes.zul"
e2e_linea() { sed -n "$1p" "$2" | tr -d '\r'; }

# ---- the X-R chart (button 1); its buttons run along the bottom edge, "?" the second
e2e_abre_grafica 1 '^Gráfica de control$'
grafica=$E2E_VENTANA
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
alto=$(xwininfo -id "$grafica" | awk '/Height:/ {print $2}')
abre_opciones() {
  E2E_VENTANA=$grafica
  e2e_clic_en 63 $((alto - 52))
  e2e_espera_ventana '^Opciones de la gráfica$'
  opciones=$E2E_VENTANA
  e2e_sin_mensajes
}
# A box of the dialog clicked (its text is selected when it gets the keyboard) and typed over.
en_caja() { E2E_VENTANA=$opciones; e2e_clic_en "$1" "$2"; e2e_teclea "$3"; }
subgrupo() { en_caja 290 101 "$1"; }
puntos() { en_caja 280 277 "$1"; }
# "Guardar" ticked, the dialog accepted with Return; the chart drawn again.
guarda() {
  local a
  E2E_VENTANA=$opciones
  a=$(xwininfo -id "$opciones" | awk '/Height:/ {print $2}')
  e2e_clic_en 18 $((a - 23))
  e2e_tecla Return
  e2e_espera_sin_ventana '^Opciones de la gráfica$'
  E2E_VENTANA=$grafica
  e2e_espera "the chart to get the keyboard" e2e_tiene_foco
  e2e_espera "the chart to be drawn again" e2e_imagen_quieta "$grafica"
  e2e_sin_mensajes
}
# Page x (of 640) of the rightmost pixel of the series colour in the lower panel (page y 312
# to 466, where no point of this sheet carries an alarm mark): the right edge of the last
# point.
ultimo_punto() {
  local g w h
  g=$(xwininfo -id "$grafica")
  w=$(( $(awk '/Width:/ {print $2}' <<<"$g") - 15 ))
  h=$(( $(awk '/Height:/ {print $2}' <<<"$g") - 64 ))
  import -window "$grafica" png:- 2>/dev/null |
    convert - -crop "$((w * 510 / 640))x$((h * 154 / 480))+0+$((h * 312 / 480))" +repage \
      -fill black +opaque '#0000FF' -fill white -opaque '#0000FF' -trim \
      -format "%[fx:round((page.x + w) * 640 / $w)]" info: 2>/dev/null
}
# 24 points in 30 slots: the last stands at 60 + 442 x 23.5 / 30 = 406 of the page.
en_30_ranuras() {
  local x
  x=$(ultimo_punto)
  [ -n "$x" ] && [ "$x" -ge 395 ] && [ "$x" -le 420 ] || e2e_falla "$1: the last point ends at x [$x], not about 410"
  e2e_log "ok: $1: the last point ends at x $x"
}

abre_opciones

# ---- one option by keys: from the first limits choice, Tab to "Especificación", Space; the
# subgroup size 15 (the sheet's 360 samples make 24 points) and 30 points per chart typed
e2e_tecla Tab space
subgrupo 15
puntos 30
e2e_foto opciones

# ---- the run-rule editor by its button: it opens on "X, p, u", the tab of subgroup means;
# the ninth rule of that tab, unticked, clicked
E2E_VENTANA=$opciones
e2e_clic_en 78 469
e2e_espera_ventana '^Reglas de corrida$'
e2e_clic_en 343 299
e2e_foto reglas
e2e_tecla Return                  # Aceptar is the default button
e2e_espera_sin_ventana '^Reglas de corrida$'
e2e_espera "the options dialog to get the keyboard again" e2e_hay_ventana '^Opciones de la gráfica$'
E2E_VENTANA=$opciones
e2e_espera "the options dialog to get the keyboard again" e2e_tiene_foco
e2e_sin_mensajes

# ---- "Guardar" ticked, the dialog accepted: the settings file is written anew
cmp -s "$ajustes" "$E2E_RAIZ/antes.zul" || e2e_falla "the settings file changed before the dialog was accepted"
guarda
e2e_cambiado() { ! cmp -s "$ajustes" "$E2E_RAIZ/antes.zul"; }
e2e_espera "the chart settings file to change" e2e_cambiado
# Line 1 keeps the limits kind ("E": specification limits shown), line 9 the points per
# chart, lines 51 and 52 the ninth rule of the first and of the second tab (active, K, M).
e2e_igual '""' "$(e2e_linea 1 "$E2E_RAIZ/antes.zul")" "the limits kind before"
e2e_igual '0' "$(e2e_linea 9 "$E2E_RAIZ/antes.zul")" "the points per chart before"
e2e_igual '0,10,11' "$(e2e_linea 52 "$E2E_RAIZ/antes.zul")" "the ninth rule of subgroup means before"
e2e_igual '"E"' "$(e2e_linea 1 "$ajustes")" "the limits kind saved"
e2e_igual '30' "$(e2e_linea 9 "$ajustes")" "the points per chart saved"
e2e_igual '1,10,11' "$(e2e_linea 52 "$ajustes")" "the ninth rule of subgroup means saved"
e2e_igual "$(e2e_linea 51 "$E2E_RAIZ/antes.zul")" "$(e2e_linea 51 "$ajustes")" "the ninth rule of individual values untouched"
e2e_log "ok: the settings file keeps the specification limits, 30 points and the ninth rule switched on"
e2e_foto grafica-30
en_30_ranuras "24 subgroups, 30 points per chart"

# ---- subgroups of 5: 72 points, more than 30, in as many slots; then back to 15
abre_opciones
subgrupo 5
guarda
e2e_foto grafica-72
x=$(ultimo_punto)
[ -n "$x" ] && [ "$x" -ge 490 ] || e2e_falla "72 points: the last point ends at x [$x]"
e2e_log "ok: 72 points fill the plot to x $x"
abre_opciones
subgrupo 15
cp "$ajustes" "$E2E_RAIZ/antes.zul"
guarda
e2e_igual '30' "$(e2e_linea 9 "$ajustes")" "the points per chart the dialog showed and saved again"
en_30_ranuras "24 subgroups after the chart of 72"

# ---- Escape leaves the dialog without applying or storing: subgroups of 7 typed and
# "Guardar" ticked, then Escape; the settings file is byte-identical and the chart still has
# its 24 subgroups in 30 slots
cp "$ajustes" "$E2E_RAIZ/antes-escape.zul"
abre_opciones
subgrupo 7
a=$(xwininfo -id "$opciones" | awk '/Height:/ {print $2}')
E2E_VENTANA=$opciones
e2e_clic_en 18 $((a - 23))
e2e_tecla Escape
e2e_espera_sin_ventana '^Opciones de la gráfica$'
E2E_VENTANA=$grafica
e2e_espera "the chart to get the keyboard" e2e_tiene_foco
e2e_sin_mensajes
cmp -s "$ajustes" "$E2E_RAIZ/antes-escape.zul" || e2e_falla "Escape changed the chart settings file"
e2e_log "ok: GRAFPARM.ZUL byte-identical after Escape"
e2e_espera "the chart to be drawn" e2e_imagen_quieta "$grafica"
en_30_ranuras "24 subgroups after Escape"

# ---- the chart closed by the window manager
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Gráfica de control$'
e2e_espera "the main window to get the keyboard" e2e_principal_con_foco
e2e_sin_mensajes
e2e_cierra
