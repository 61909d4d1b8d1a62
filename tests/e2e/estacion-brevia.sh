#!/usr/bin/env bash
# The Brevia customer profile at the station on a real display: the channel and a pallet label
# typed into the keyboard box set the channel up and ask for its value in the input box; after
# SIGTERM the sheet holds the label's rows (the machine's step count of them), each with the
# value and the label's parts.
# usage: estacion-brevia.sh <kstr2012> <kstrplanta> <plant-template> <TAV2012>
E2E_KSTR2012="$1" E2E_KSTRPLANTA="$2" E2E_PLANTILLA="$3" E2E_TAV2012="$4"
source "$(dirname "$0")/lib.sh"

e2e_inicio
planta="$E2E_RAIZ/planta"
e2e_planta_nueva "$planta"
tav="$planta/TavConf2012.mdb" cat="$planta/KSTR2012.MDB"

e2e_estacion_inicial "$planta"

# ---- the profile, its customer tables in the configuration folder, one channel and its sheet
sed -i 's/^PerfilCliente=.*/PerfilCliente=Brevia\r/' "$planta/ZUL/KTInstal.ZUL"
conf=$(tr -d '\r' <"$planta/ZUL/KTDirec.ZUL" | sed -n 4p)
datos=$(tr -d '\r' <"$planta/ZUL/KTDirec.ZUL" | sed -n 5p)
[ -n "$conf" ] && [ -n "$datos" ] || e2e_falla "no folders in KTDirec.ZUL"
mkdir -p "$conf/Brevia"
printf '"SAP100","P1"\r\n' >"$conf/Brevia/TABLA_SAP_PROCESO.TXT"
printf '"L2","F1",3\r\n' >"$conf/Brevia/PASOMAQUINA.TXT"
e2e_sql "$cat" "INSERT OR IGNORE INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1');
  INSERT OR IGNORE INTO CXF (CXFFORMA, CXFCARAC) VALUES ('F1', 'DIAM')"
e2e_sql "$tav" "INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (1, 'Teclado', 'NADA', 0);
  INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, 1, '');
  INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Forma, Maqui, Produ, Carac, EAdic1, EAdic2, EAdic3,
    EAVal1, EAVal2, EAVal3, DTMP) VALUES (1, 1, 1, 'ADMIN', 'E1', 'x', 'x', 'x', 'DIAM', 'TARIMA', 'CODIGO', 'CADUC',
    'x', 'x', 'x', 60)"
mkdir -p "$datos/F1/L2"
e2e_sql "$datos/F1/L2/P1.MDB" "CREATE TABLE [Datos] ([N] INTEGER PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL,
  [TURNO] SMALLINT NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, [DIAM] DOUBLE,
  [TARIMA] TEXT(14), [CODIGO] TEXT(30), [CADUC] TEXT(14))"

# ---- channel 1, the label, then the value in the input box
e2e_arranca_estacion "$planta"
e2e_espera_ventana '^Estación de Adquisición'
estacion=$E2E_VENTANA
e2e_sin_mensajes
e2e_clic_en 480 600   # the keyboard box
e2e_teclea "1"
e2e_tecla Return
e2e_teclea "L2 0815 0811 SAP100"
e2e_foto brevia-etiqueta
e2e_tecla Return
e2e_espera_ventana '^DIAM$'
e2e_foto brevia-dato
e2e_teclea "25.5"
e2e_tecla Return
e2e_espera_sin_ventana '^DIAM$'
# The value is spoken meanwhile (the station waits for its words). A label for a channel that
# is not set up is answered once the reading is done: a box, and nothing changes.
e2e_teclea "7"
e2e_tecla Return
e2e_teclea "L2 0815 0811 SAP100"
e2e_tecla Return
e2e_mensaje
e2e_tecla Return
E2E_VENTANA=$estacion
e2e_espera_ventana '^Estación de Adquisición'
e2e_sin_mensajes
e2e_foto brevia-grabado

e2e_termina
anio=$(date +%y)
e2e_igual "3" "$(e2e_sql "$datos/F1/L2/P1.MDB" "SELECT count(*) FROM Datos")" "the label's rows"
e2e_igual "25.5|L2 0815 0811$anio|SAP100|0811$anio" \
  "$(e2e_sql "$datos/F1/L2/P1.MDB" "SELECT DISTINCT DIAM, TARIMA, CODIGO, CADUC FROM Datos")" "the rows' value and label"
e2e_igual "x|x|x" "$(e2e_sql "$tav" "SELECT Forma, Maqui, EAVal1 FROM COMCONFI")" "the channel's label is reset"
e2e_igual ok "$(e2e_sql "$datos/F1/L2/P1.MDB" "PRAGMA integrity_check")" "the sheet is whole"
