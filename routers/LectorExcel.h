#pragma once
// The Excel router's reader: for every channel of a clock it reads the channel's cell of its
// workbook as the workbook shows it, the keys from further cells of that sheet where the
// channel names them, hands the value to the window's reading check and, with capture
// control, marks it taken with "C" in the same cell of the sheet named like the value's with
// "_C". A marked value is not read again until something outside clears the mark.
#include <QString>

namespace kstr {

class TavRuteador;
struct RuteadorContexto;

// What one clock's read did to the workbook files.
struct ResumenExcel {
    int Aperturas = 0;   // workbooks read from their files
    int Guardados = 0;   // workbooks written back
};

// Clock `reloj`'s read in the Excel router's window. Consecutive channels of one workbook
// share one reading of its file; a channel of another workbook first saves the one open (when
// it was marked). A mark is written only for a value the reading check took (stored, or
// refused by the capture limits or the writer's codes); a value whose handling failed is
// offered again at the next tick. Each failure is told in the router's timed box with the
// channel's workbook, sheet and cell, and the read goes on. Saving goes through a temporary
// file renamed over the workbook, so a failed or interrupted save leaves the file as it was;
// a file that changed on disk since it was read gets only the marks whose value cell still
// shows what was read.
ResumenExcel LeeRelojExcel(TavRuteador& w, RuteadorContexto& ctx, int reloj);

}  // namespace kstr
