#!/usr/bin/env bash
# The general search as a quality engineer uses it: with the sample sheet open, Datos > Buscar
# en la Base de Datos opens the search; "1" is typed as the text to look for in the first
# column (F1 : DIAM), the period's start is typed five weeks back, and Alt+T runs the search.
# The grid shows the records with the catalog rows above and the statistics below; its first
# row of values is selected by Shift+End and copied with Alt+C: the clipboard (read with xclip)
# starts with the row label "CC" and holds the column keys. Alt+I reports on a workbook
# template of CCC/ typed into the file dialog: the filled copy is saved beside the template
# and handed to the desktop's opener (a recording stand-in first on the PATH); openpyxl reads
# the mean and the histogram picture's anchor, and the picture is kept for a person to look at.
# usage: busqueda.sh <kstr2012> <kstrplanta> <plant-template>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3"
source "$(dirname "$0")/lib.sh"

e2e_inicio
command -v xclip >/dev/null || e2e_falla "xclip is missing: run scripts/setup.sh"
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || e2e_falla "python3-openpyxl is missing: run scripts/setup.sh"
abiertos="$E2E_RAIZ/abiertos.txt"
e2e_abridor_grabador "$abiertos"

e2e_entra_admin
e2e_abre_hoja_muestra
plantilla="$E2E_PLANTA/CCC/Busca.xlsx"
/usr/bin/python3 - "$plantilla" <<'FIN'
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Informe'
h['A1'] = 'Media'
for n, ref in [('CC_DIAM', 'Informe!$B$1'), ('AV_DIAM', 'Informe!$B$2'), ('ND_DIAM', 'Informe!$B$3'),
               ('HI_DIAM', 'Informe!$D$2:$K$20')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
FIN
suma=$(sha256sum <"$plantilla")

# ---- Datos (the sixth menu) > B&uscar en la Base de Datos
e2e_menu_letra 6 u
e2e_espera_ventana '^Búsqueda General$'
busca=$E2E_VENTANA
e2e_espera "the search to have the keyboard" e2e_tiene_foco
e2e_foto busqueda-abierta
e2e_teclea "1"
# The period's start: the text, the column, then the start's day, month, year and time.
e2e_tecla Tab Tab
e2e_teclea "$(date -d '-35 days' +%d%m%Y)000000"
e2e_foto busqueda-condicion
imagen() { import -window "$busca" png:- 2>/dev/null | md5sum; }
antes=$(imagen)
otra_imagen() { [ "$(imagen)" != "$antes" ]; }
e2e_tecla alt+t
copia() { xclip -o -selection clipboard 2>/dev/null | head -c 4000; }
e2e_espera "the grid to be shown" otra_imagen
e2e_espera "the grid to be filled" e2e_imagen_quieta "$busca"
e2e_sin_mensajes
e2e_foto busqueda-resultado

# ---- the first row of values copied from the first cell under the fixed rows: the labels and
# the column keys come with it
e2e_tecla shift+End
e2e_tecla alt+c
tiene_cc() { [ "$(copia | head -c 3)" = "$(printf 'CC\t')" ]; }
e2e_espera "the grid on the clipboard" tiene_cc
texto=$(copia)
printf '%s\n' "$texto" >"$E2E_ARTEFACTOS/busqueda-portapapeles.txt"
for t in DIAM LARGO PESO RAYAS Producto; do
  grep -qF -- "$t" <<<"$texto" || e2e_falla "the copy lacks [$t]"
  e2e_log "ok: the copy holds [$t]"
done

# ---- the workbook report
E2E_VENTANA=$busca
e2e_tecla alt+i
e2e_espera_ventana '^6\. Informe en libro$'
dialogo=$E2E_VENTANA
e2e_teclea "$plantilla"
e2e_tecla Return
e2e_espera_sin_ventana_id "$dialogo"
hecho() { ls "$E2E_PLANTA"/CCC/Busca_*.xlsx >/dev/null 2>&1 && [ -s "$abiertos" ]; }
e2e_espera "the filled copy saved and opened" hecho
e2e_sin_mensajes
salida=$(ls "$E2E_PLANTA"/CCC/Busca_*.xlsx)
grep -qF "$salida" "$abiertos" || e2e_falla "the opener got [$(cat "$abiertos")], not $salida"
leido=$(/usr/bin/python3 - "$salida" "$E2E_ARTEFACTOS/busqueda-histograma.png" <<'FIN'
import sys, zipfile
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Informe']
i = h._images[0]
print(h['B1'].value, round(float(h['B2'].value), 6), int(h['B3'].value),
      i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row)
z = zipfile.ZipFile(sys.argv[1])
open(sys.argv[2], 'wb').write(z.read([n for n in z.namelist() if n.startswith('xl/media/')][0]))
FIN
) || e2e_falla "openpyxl could not read $salida"
e2e_log "workbook: $leido"
read -r clave media n c1 f1 c2 f2 <<<"$leido"
[ "$clave" = DIAM ] || e2e_falla "CC_DIAM holds [$clave]"
[ "$n" -gt 0 ] || e2e_falla "ND_DIAM holds [$n]"
[ "$c1 $f1 $c2 $f2" = "3 1 11 20" ] || e2e_falla "the picture is anchored at [$c1 $f1 $c2 $f2], not D2:K20"
[ "$(sha256sum <"$plantilla")" = "$suma" ] || e2e_falla "the template was changed"

E2E_VENTANA=$busca
e2e_tecla Escape
e2e_espera_sin_ventana_id "$busca"
e2e_sin_mensajes
e2e_espera "the main window" e2e_principal
e2e_cierra
