#!/usr/bin/env bash
# The Pareto charts and the regression as a user opens them: with the sample sheet open,
# chart 26 of the chart menu opens the Pareto of the characteristics without an error box;
# its "?" button opens the Pareto options, where the cost chart is ticked by keys and the
# dialog accepted with Return; the page, drawn again, is printed by its print button into a
# new PDF file of CCC/, told by a timed message, whose text holds the title and both charts.
# Chart 27, the Pareto by lists, and chart 28, the regression, are printed the same way; the
# regression, whose stored Y is its own column, shows its options first (left with Escape)
# and its page holds its title and the equation line.
# usage: pareto-regresion.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
e2e_entra_admin
e2e_abre_hoja_muestra

impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }
# Prints the page of window $1 with its fifth button and checks the new file's text holds
# each of the further arguments.
imprime() {
  local ventana=$1 nombre=$2 antes archivo texto t alto
  shift 2
  antes=$(impresos)
  alto=$(xwininfo -id "$ventana" | awk '/Height:/ {print $2}')
  E2E_VENTANA=$ventana
  e2e_clic_en 189 $((alto - 52))
  e2e_mensaje
  e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
  archivo=$(comm -13 <(printf '%s\n' "$antes") <(impresos) | grep . || true)
  [ "$(wc -l <<<"$archivo")" -eq 1 ] && [ -n "$archivo" ] || e2e_falla "after the print of $nombre: [$archivo]"
  texto=$(pdftotext -layout "$archivo" - 2>/dev/null)
  printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/$nombre.txt"
  for t in "$@"; do
    grep -qF -- "$t" <<<"$texto" || e2e_falla "the printed $nombre lacks [$t]"
    e2e_log "ok: the printed $nombre shows [$t]"
  done
}
# The chart menu opened again: its window no longer says it is a pop-up menu.
menu_otra_vez() {
  local k="$2" i
  e2e_abre_menu "$1" e2e_menu_abierto
  for ((i = 1; i < k; i++)); do e2e_tecla Down; done
  e2e_tecla Return
}
cierra() {
  E2E_VENTANA=$1
  e2e_espera "the window to get the keyboard" e2e_tiene_foco
  e2e_tecla alt+F4
  e2e_espera_sin_ventana "$2"
  e2e_sin_mensajes
}

# ---- chart 26 from the chart menu
e2e_menu 2 26
e2e_espera_ventana '^Diagrama de Pareto'
pareto=$E2E_VENTANA
e2e_espera "the Pareto chart to be drawn" e2e_imagen_quieta "$pareto"
e2e_sin_mensajes
e2e_foto pareto

# ---- its options: the defects chart has the keyboard; Tab to the cost chart, ticked with
# the space bar; Return accepts.
alto=$(xwininfo -id "$pareto" | awk '/Height:/ {print $2}')
E2E_VENTANA=$pareto
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Configurar Gráfico de Pareto$'
e2e_foto opciones-pareto
e2e_tecla Tab space Return
e2e_espera_sin_ventana '^Configurar Gráfico de Pareto$'
E2E_VENTANA=$pareto
e2e_espera "the Pareto chart to get the keyboard" e2e_tiene_foco
e2e_espera "the Pareto chart to be drawn again" e2e_imagen_quieta "$pareto"
e2e_sin_mensajes
e2e_foto pareto-costo
imprime "$pareto" pareto 'Diagrama de Pareto' 'Defectos' 'Costo' 'Total'
cierra "$pareto" '^Diagrama de Pareto'

# ---- chart 27, by the date of the samples
menu_otra_vez 2 27
e2e_espera_ventana '^Diagrama de Pareto'
lista=$E2E_VENTANA
e2e_espera "the Pareto by lists to be drawn" e2e_imagen_quieta "$lista"
e2e_sin_mensajes
e2e_foto pareto-listas
imprime "$lista" pareto-listas 'Diagrama de Pareto' 'Defectos' 'Costo'
cierra "$lista" '^Diagrama de Pareto'

# ---- chart 28: the stored Y is DIAM itself, so its options come first, over the window;
# Escape keeps DIAM against itself.
menu_otra_vez 2 28
e2e_espera_ventana '^Configurar Regresión Lineal$'
e2e_foto regresion-primera
e2e_hay_ventana '^Regresión lineal' || e2e_falla "the regression window is not shown behind its options"
e2e_tecla Escape
e2e_espera_sin_ventana '^Configurar Regresión Lineal$'
e2e_espera_ventana '^Regresión lineal'
regre=$E2E_VENTANA
e2e_espera "the regression to be drawn" e2e_imagen_quieta "$regre"
e2e_sin_mensajes
e2e_foto regresion
imprime "$regre" regresion 'Regresión lineal' 'DIAM = 1.000 DIAM + 0.000' 'Correlación' '1.0000'
cierra "$regre" '^Regresión lineal'
