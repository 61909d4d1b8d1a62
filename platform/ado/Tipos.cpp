/*
 * Turns the type text of a column declaration into a Tipo code, plus a declared text length for
 * callers that pass a pointer. The text is trimmed and upper-cased, a size in parentheses is split
 * off, and the first remaining word picks the code from a chain of comparisons. The order of that
 * chain matters, because the text branch accepts a word that merely contains CHAR.
 */
#include "platform/ado/Tipos.h"

#include <QRegularExpression>

namespace kstr::ado {

Tipo TipoDeclarado(const QString& declarado, int* tamano) {
    // Group 1 takes letters, blanks and underscores, group 2 the size or MAX. A name with a digit,
    // such as FLOAT8, does not match and reaches the chain below as the whole text.
    static const QRegularExpression re(R"(^\s*([A-Za-z_ ]+?)\s*(?:\(\s*(\d+|MAX)\s*(?:,\s*\d+\s*)?\))?\s*$)",
                                       QRegularExpression::CaseInsensitiveOption);
    int tam = 0;
    QString base = declarado.trimmed().toUpper();
    auto m = re.match(base);
    if (m.hasMatch()) {
        base = m.captured(1).trimmed();
        if (m.captured(2) == "MAX") tam = -1;
        else if (!m.captured(2).isEmpty()) tam = m.captured(2).toInt();
    }
    // A declared type may carry words after the type (e.g. "INTEGER PRIMARY KEY").
    QString palabra = base.section(' ', 0, 0);
    Tipo t;
    if (base.isEmpty()) t = adVarWChar;
    else if (palabra == "TEXT" || palabra.contains("CHAR") || palabra == "STRING") {
        // MAX arrives here as -1 and makes the text a long one: "VARCHAR(MAX)" gives
        // adLongVarWChar with size 0, "VARCHAR(30)" gives adVarWChar with 30.
        if (tam < 0 || base == "LONGCHAR") t = adLongVarWChar, tam = 0;
        else {
            t = adVarWChar;
            if (tam == 0 && palabra == "TEXT") tam = 255;
        }
        if (palabra == "LONGCHAR" || palabra == "LONGVARCHAR" || palabra == "LONGNVARCHAR") t = adLongVarWChar, tam = 0;
    } else if (palabra == "MEMO" || palabra == "LONGTEXT" || palabra == "NTEXT" || palabra == "CLOB" ||
               palabra == "LVARCHAR" || palabra == "NOTE")
        t = adLongVarWChar;
    else if (palabra == "DOUBLE" || palabra == "FLOAT" || palabra == "FLOAT8" || palabra == "NUMBER" ||
             palabra == "NUMERIC" || palabra == "DECIMAL" || palabra == "CURRENCY" || palabra == "MONEY" ||
             palabra == "IEEEDOUBLE")
        t = adDouble;
    else if (palabra == "REAL" || palabra == "SINGLE" || palabra == "FLOAT4" || palabra == "IEEESINGLE")
        t = adSingle;
    else if (palabra == "SMALLINT" || palabra == "SHORT" || palabra == "INTEGER2" || palabra == "TINYINT" ||
             palabra == "BYTE")
        t = adSmallInt;
    else if (palabra == "BIGINT" || palabra == "INT8") t = adBigInt;
    else if (palabra == "INTEGER" || palabra == "INT" || palabra == "LONG" || palabra == "INTEGER4" ||
             palabra == "COUNTER" || palabra == "AUTOINCREMENT" || palabra == "IDENTITY" || palabra == "SERIAL")
        t = adInteger;
    else if (palabra == "BIT" || palabra == "YESNO" || palabra == "BOOLEAN" || palabra == "LOGICAL" || palabra == "BOOL")
        t = adBoolean;
    else if (palabra == "DATETIME" || palabra == "DATE" || palabra == "TIMESTAMP" || palabra == "TIME" ||
             palabra == "SMALLDATETIME")
        t = adDate;
    else if (palabra == "BLOB" || palabra == "LONGBINARY" || palabra == "IMAGE" || palabra == "BINARY" ||
             palabra == "VARBINARY" || palabra == "OLEOBJECT" || palabra == "GENERAL")
        t = adLongVarBinary;
    else t = adVarWChar;
    // A size only means something for variable text. "DECIMAL(10,2)" captured 10 above, and that
    // is dropped here.
    if (t != adVarWChar && t != adVarChar) tam = 0;
    if (tamano) *tamano = tam;
    return t;
}

}  // namespace kstr::ado
