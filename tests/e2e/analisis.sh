#!/usr/bin/env bash
# The normality test, the collective histograms and the net content as a user opens them:
# with the sample sheet open, the chart buttons 21, 15 and 20 open their windows on
# the current characteristic without an error box; each is drawn, printed by its print
# button into a new PDF file of CCC/, told by a timed message, whose text holds the page
# title (and, for the net content, the verdict row), and closed.
# usage: analisis.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"
e2e_entra_admin
e2e_abre_hoja_muestra

impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }

# Opens chart N by its button (window title TITULO), prints it and checks the printed
# text for each further argument. NOMBRE names the artefacts.
imprime() {
  local n="$1" titulo="$2" nombre="$3" ventana alto antes archivo texto t
  shift 3
  e2e_abre_grafica "$n" "$titulo"
  ventana=$E2E_VENTANA
  e2e_espera "chart $n to be drawn" e2e_imagen_quieta "$ventana"
  e2e_sin_mensajes
  e2e_foto "$nombre"
  antes=$(impresos)
  alto=$(xwininfo -id "$ventana" | awk '/Height:/ {print $2}')
  E2E_VENTANA=$ventana
  e2e_clic_en 189 $((alto - 52))
  e2e_mensaje
  e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
  archivo=$(comm -13 <(printf '%s\n' "$antes" | sort) <(impresos | sort))
  [ "$(wc -l <<<"$archivo")" -eq 1 ] && [ -n "$archivo" ] || e2e_falla "chart $n, after the print: [$archivo]"
  texto=$(pdftotext -layout "$archivo" - 2>/dev/null)
  printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/$nombre.txt"
  for t in "$@"; do
    grep -qF -- "$t" <<<"$texto" || e2e_falla "the printed chart $n lacks [$t]"
    e2e_log "ok: the printed chart $n shows [$t]"
  done
  pdftoppm -r 50 -png "$archivo" "$E2E_ARTEFACTOS/$nombre-impreso" 2>/dev/null || true
  E2E_VENTANA=$ventana
  e2e_espera "chart $n to get the keyboard" e2e_tiene_foco
  e2e_tecla alt+F4
  e2e_espera_sin_ventana "$titulo"
  e2e_sin_mensajes
}

imprime 21 '^Prueba de normalidad' normalidad 'Prueba de normalidad' 'Correlación' 'Cuartil inferior'
imprime 15 '^Histogramas por característica' colectivo 'Histogramas por característica' 'Cp='
imprime 20 '^Control de contenido neto' contenido 'Control de contenido neto' 'Veredicto' 'Aceptado'
