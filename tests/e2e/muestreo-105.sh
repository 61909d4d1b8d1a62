#!/usr/bin/env bash
# MIL-STD-105 sampling of a pass/fail column as a user runs it: the sample plant gets a text
# characteristic ACABADO (kind "D", "R" for a rejected part) in its format, with values on
# the sample sheet. With the sheet open, a click on a RAYAS cell and the Right key make
# ACABADO the current column; chart 23 of the chart menu opens the sampling page without an
# error box; its "?" button opens DialMueA, where a batch size "abc" is refused with a message
# and the dialog stays open, then batch size 500 and AQL 0.65 are typed and
# the dialog accepted with Return; the page is drawn again (code letter H: n 50, c 1) and
# printed by its print button into a new dated PDF of CCC/, told by a timed message, whose
# text holds the plan values, the verdict and the OC table. The window closes.
# usage: muestreo-105.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v pdftotext >/dev/null || e2e_falla "pdftotext is missing: run scripts/setup.sh"

# A pass/fail column after RAYAS: every 20th sample rejected ("R" or "r2"), every 7th empty.
acabado() {
  e2e_sql "$E2E_PLANTA/KSTR2012.MDB" "
    INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2, CARUNIDM) VALUES ('ACABADO', 'Acabado', 'Finish', '');
    INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'ACABADO', 5, 1);
    INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPTSUBG, CXPDECIM)
      VALUES ('***', '***', 'ACABADO', 'D', 'N', 1, 0);
    INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN,
      ESPLSUPN) VALUES ('***', '***', 'ACABADO', '2020-01-01 00:00:00', 0, 0, 0, 0, 0, 0);"
  e2e_sql "$E2E_HOJA" "
    ALTER TABLE Datos ADD [ACABADO] TEXT(14);
    UPDATE Datos SET ACABADO = CASE WHEN N % 7 = 0 THEN NULL WHEN N % 40 = 0 THEN 'r2'
                                    WHEN N % 20 = 0 THEN 'R' ELSE 'OK' END;"
}
e2e_entra_admin acabado
e2e_abre_hoja_muestra

# ---- ACABADO the current column: a RAYAS cell, then one column to the right
e2e_clic 616 185
e2e_tecla Right

# ---- chart 23 from the chart menu
e2e_menu 2 23
e2e_espera_ventana '^Muestreo por atributos MIL-STD-105$'
mues=$E2E_VENTANA
e2e_espera "the sampling page to be drawn" e2e_imagen_quieta "$mues"
e2e_sin_mensajes
e2e_foto muestreo-105
colores=$(e2e_colores "$mues")
[ "$colores" -gt 20 ] || e2e_falla "the sampling page shows $colores colours only"

# ---- DialMueA: "?" is the second place along the bottom edge (the first, data selection, is empty)
alto=$(xwininfo -id "$mues" | awk '/Height:/ {print $2}')
E2E_VENTANA=$mues
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Plan de muestreo MIL-STD-105$'
e2e_foto dialmuea
dialogo=$E2E_VENTANA
# A batch size that is no number is refused: a message, the dialog stays open, nothing stored.
cp "$E2E_PLANTA/ZUL/GRAFPARM.ZUL" "$E2E_RAIZ/antes.zul"
e2e_teclea abc
e2e_tecla Return
e2e_mensaje
e2e_foto rechazo-lote
e2e_tecla Return
e2e_espera_sin_ventana '^kstr2012$'
e2e_hay_ventana '^Plan de muestreo MIL-STD-105$' || e2e_falla "the dialog closed on a batch size that is no number"
E2E_VENTANA=$dialogo
e2e_espera "the dialog to get the keyboard again" e2e_tiene_foco
cmp -s "$E2E_PLANTA/ZUL/GRAFPARM.ZUL" "$E2E_RAIZ/antes.zul" || e2e_falla "a refused batch size changed GRAFPARM.ZUL"
e2e_log "ok: a batch size that is no number is refused and the dialog stays open"
# The close box (the manager's close, as Alt+F4 asks for it) leaves with nothing stored; the
# dialog opened again has the batch size with the keyboard.
e2e_teclea 777
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Plan de muestreo MIL-STD-105$'
cmp -s "$E2E_PLANTA/ZUL/GRAFPARM.ZUL" "$E2E_RAIZ/antes.zul" || e2e_falla "the close box changed GRAFPARM.ZUL"
E2E_VENTANA=$mues
e2e_espera "the sampling page to get the keyboard" e2e_tiene_foco
e2e_sin_mensajes
e2e_clic_en 63 $((alto - 52))
e2e_espera_ventana '^Plan de muestreo MIL-STD-105$'
dialogo=$E2E_VENTANA
e2e_espera "the dialog to get the keyboard" e2e_tiene_foco
e2e_log "ok: the close box leaves the dialog with nothing stored"
# The batch size has the keyboard again, its text selected; Tab to the level (II stays), Tab
# to the AQL; Return accepts.
e2e_teclea 500
e2e_tecla Tab Tab ctrl+a
e2e_teclea 0.65
e2e_tecla Return
e2e_espera_sin_ventana '^Plan de muestreo MIL-STD-105$'
E2E_VENTANA=$mues
e2e_espera "the sampling page to get the keyboard" e2e_tiene_foco
e2e_espera "the sampling page to be drawn again" e2e_imagen_quieta "$mues"
e2e_sin_mensajes
e2e_foto muestreo-105-h

# ---- printed by the fifth button: the page ended, its file told
impresos() { ls "$E2E_PLANTA"/CCC/Graficas_*.pdf 2>/dev/null || true; }
e2e_clic_en 189 $((alto - 52))
e2e_mensaje
e2e_espera "the timed message to go by itself" e2e_no_hay_ventana '^kstr2012$'
archivo=$(impresos)
[ "$(wc -l <<<"$archivo")" -eq 1 ] && [ -n "$archivo" ] || e2e_falla "after the print: [$archivo]"
texto=$(pdftotext -layout "$archivo" - 2>/dev/null)
printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/muestreo-105.txt"
for t in 'Muestreo por atributos MIL-STD-105' 'Tamaño del lote' '500' 'Tamaño de muestra n' '50' \
         'Número de aceptación c' 'LOTE RECHAZADO' 'Fracción' '0.325 %' '5.200 %' 'Aceptación'; do
  grep -qF -- "$t" <<<"$texto" || e2e_falla "the printed page lacks [$t]"
  e2e_log "ok: the printed page shows [$t]"
done
grep -qE '0\.650 %.* 9[0-9]\.[0-9] %' <<<"$texto" || e2e_falla "the OC row of the AQL is not on the page"
pdftoppm -r 50 -png "$archivo" "$E2E_ARTEFACTOS/muestreo-105-impreso" 2>/dev/null || true

# ---- closed by the window manager
E2E_VENTANA=$mues
e2e_espera "the sampling page to get the keyboard" e2e_tiene_foco
e2e_tecla alt+F4
e2e_espera_sin_ventana '^Muestreo por atributos MIL-STD-105$'
e2e_sin_mensajes
