#!/usr/bin/env bash
# The converter on a real display with real input: it opens on page "MDB Conf" with version
# 2008 and "Convertir" disabled; a click on "5.0 / 5.1  (MS-DOS)", the folder of the old
# catalog files typed into the old location, a click on "Convertir": the closing message
# names the report; the 2012 database holds the upgraded catalog and the report its record.
# usage: convertidor.sh <kstr2012> <kstrplanta> <plant-template> <Kvert2012> <kvert-datos>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_KVERT2012="$4" KVERT_DATOS="$5"
source "$(dirname "$0")/lib.sh"

e2e_inicio
carpeta="$E2E_RAIZ/convertidor"
viejo="$carpeta/viejo"
base="$carpeta/KSTR2012.MDB"
mkdir -p "$carpeta"
# The old catalog files, written from their byte layouts, and an empty 2012 database with the
# legacy database password.
"$KVERT_DATOS" "$viejo" "$base" || e2e_falla "the fixture was not written"
antes=$(e2e_sql "$base" "SELECT COUNT(*) FROM PRO")
e2e_igual 0 "$antes" "products before the run"

e2e_arranca_convertidor "$carpeta"
e2e_espera_ventana '^Kestrion\. Convertidor a v\.'
ventana=$E2E_VENTANA
e2e_sin_mensajes
e2e_foto inicio

# Version "5.0 / 5.1  (MS-DOS)", the first option of the list.
e2e_clic_en 37 84
# The old location: a click into its box, then the folder typed (no trailing "/").
e2e_clic_en 290 348
e2e_teclea "$viejo"
e2e_foto elegido
# "Convertir", now enabled.
e2e_clic_en 591 424
e2e_mensaje
e2e_foto final
E2E_VENTANA=$E2E_MENSAJE
e2e_tecla Return
e2e_espera_sin_ventana '^Kvert2012$'
E2E_VENTANA=$ventana
e2e_sin_mensajes
e2e_foto despues
e2e_cierra

# ---- the rows
e2e_igual 3 "$(e2e_sql "$base" "SELECT COUNT(*) FROM PRO")" "products after the run"
e2e_igual "***,M1,M2" "$(e2e_sql "$base" "SELECT group_concat(MAQCLAVE) FROM (SELECT MAQCLAVE FROM MAQ ORDER BY 1)")" "the machines, the generic one added"
e2e_igual "DIAM:E,NXX,PESO" "$(e2e_sql "$base" "SELECT group_concat(CARCLAVE) FROM (SELECT CARCLAVE FROM CAR ORDER BY 1)")" "the cleaned characteristic keys"
e2e_igual "L|M|3.0|B" "$(e2e_sql "$base" "SELECT CXPANALI, CXPCAPTU, CXPLMEDE, CXPLIMIT FROM CXP WHERE CXPCARAC = 'NXX'")" "capture L, target and kind"
e2e_igual "MINV(C1,C5)" "$(e2e_sql "$base" "SELECT CXPFORMU FROM CXP WHERE CXPCARAC = 'DIAM:E'")" "the rewritten formula"
e2e_igual 5 "$(e2e_sql "$base" "SELECT COUNT(*) FROM ESP WHERE ESPFECHA = '2000-01-01 00:00:00'")" "the seeded limit history"
e2e_igual "1000100000000000000000000000000000000000|11111111111111000000" \
  "$(e2e_sql "$base" "SELECT USUGRAFI, USUPODER FROM USU WHERE USUCLAVE = 'JUAN'")" "the rebuilt rights"
contra=$(e2e_sql "$base" "SELECT USUCONTR FROM USU WHERE USUCLAVE = 'JUAN'")
[[ "$contra" == '$argon2id$'* ]] || e2e_falla "the old password is not stored hashed: $contra"

# ---- the report
informe="$carpeta/KvertReport.txt"
[ -f "$informe" ] || e2e_falla "no report $informe"
grep -q $'^Kvert11a12 Finished\r$' "$informe" || e2e_falla "the report has no closing record"
if grep -q "TULIPERO\|secret" "$informe"; then e2e_falla "the report holds a password"; fi
ls -a "$carpeta" | grep -q kvert && e2e_falla "a work copy was left in $carpeta"
e2e_log "passed"
