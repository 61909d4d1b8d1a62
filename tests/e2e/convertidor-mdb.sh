#!/usr/bin/env bash
# The converter's upgrade from a 2008 database on a real display with real input: version
# "2008  (Jet Access) " chosen by clicks, the old database typed, "Convertir", the closing
# message; the 2012 database holds the old catalog with the 2012 rights and the old file is
# byte for byte as it was. Then a real Jet file without the catalog tables is refused with a
# message naming it, and the 2012 database is left as it was.
# usage: convertidor-mdb.sh <kstr2012> <kstrplanta> <plant-template> <Kvert2012> <kvert-datos> <jet file>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_KVERT2012="$4" KVERT_DATOS="$5" JET="$6"
source "$(dirname "$0")/lib.sh"

e2e_inicio
carpeta="$E2E_RAIZ/convertidor"
vieja="$carpeta/copia/KSTR2008.MDB"
base="$carpeta/KSTR2012.MDB"
mkdir -p "$carpeta/copia" "$carpeta/jet"
"$KVERT_DATOS" --2008 "$vieja" "$base" || e2e_falla "the fixture was not written"
huella=$(sha256sum "$vieja" | cut -d' ' -f1)

e2e_arranca_convertidor "$carpeta"
e2e_espera_ventana '^Kestrion\. Convertidor a v\.'
ventana=$E2E_VENTANA
e2e_foto inicio
# "2005  (Jet Access) ", then "2008  (Jet Access) ", by clicks; the old database typed.
e2e_clic_en 37 266
e2e_clic_en 37 292
e2e_clic_en 290 348
e2e_teclea "$vieja"
e2e_foto elegido
e2e_clic_en 591 424
e2e_mensaje
e2e_foto final
e2e_tecla Return
e2e_espera_sin_ventana '^Kvert2012$'
E2E_VENTANA=$ventana
e2e_sin_mensajes

e2e_igual "$huella" "$(sha256sum "$vieja" | cut -d' ' -f1)" "the old database is byte for byte as it was"
e2e_igual "NEW,OLD" "$(e2e_sql "$base" "SELECT group_concat(INSCLAVE) FROM (SELECT INSCLAVE FROM INS ORDER BY 1)")" "the instruments"
e2e_igual "P1|Ñandú" "$(e2e_sql "$base" "SELECT PROCLAVE, PRODESC1 FROM PRO")" "the products with a key"
e2e_igual "DIAM,PESO" "$(e2e_sql "$base" "SELECT group_concat(CXPCARAC) FROM (SELECT CXPCARAC FROM CXP ORDER BY 1)")" "the characteristics with all their keys"
e2e_igual "DIAM|2007-05-01 00:00:00" "$(e2e_sql "$base" "SELECT ESPCARAC, ESPFECHA FROM ESP")" "2008 keeps its history"
e2e_igual "0" "$(e2e_sql "$base" "SELECT USUTWMOD FROM USU WHERE USUCLAVE = 'JUAN'")" "the 2008 rights"
contra=$(e2e_sql "$base" "SELECT USUCONTR FROM USU WHERE USUCLAVE = 'JUAN'")
[[ "$contra" == '$argon2id$'* ]] || e2e_falla "the old password is not stored hashed: $contra"
grep -q $'^Kvert01_08a12 Finished\r$' "$carpeta/KvertReport.txt" || e2e_falla "the report has no closing record"
antes=$(sha256sum "$base" | cut -d' ' -f1)

# ---- a real Jet file without the catalog: refused, named, the 2012 database unchanged
cp "$JET" "$carpeta/jet/KSTR2008.MDB"
e2e_clic_en 290 348
e2e_tecla ctrl+a
e2e_teclea "$carpeta/jet/KSTR2008.MDB"
e2e_clic_en 591 424
e2e_mensaje
e2e_foto rechazo
e2e_tecla Return
e2e_mensaje
e2e_foto detenido
e2e_tecla Return
e2e_espera_sin_ventana '^Kvert2012$'
E2E_VENTANA=$ventana
e2e_cierra
e2e_igual "$antes" "$(sha256sum "$base" | cut -d' ' -f1)" "the 2012 database after the refused file"
grep -q "no tiene la tabla CAR" "$carpeta/KvertReport.txt" || e2e_falla "the report has no block for the refused file"
if grep -q "TULIPERO\|clave1" "$carpeta/KvertReport.txt"; then e2e_falla "the report holds a password"; fi
e2e_log "passed"
