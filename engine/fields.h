// faceTableField, cellField, indexField, distanceField: what the crystal's number fields take.
#pragma once
// What each number the user types into the crystal takes, in the words the program refuses
// a number with; the face table, the cell fields, the form dialogs and the text crystal file
// judge their numbers by these.
#include "platform/conv.h"

namespace mBFDHQV4 {

// What a number cell of the face table takes, named by its column's heading (2 "H" .. 5
// "Distance") and, for row above 0, by its row ("Row 3 Distance").
conv::Field faceTableField(int col, int row = 0);
// What the cell fields take (0 a .. 5 gamma): edges above 0, angles between 0 and 180
// degrees. Whether the six together close a cell is checkCell's rule.
conv::Field cellField(int i);
// What a face takes where the program writes it into the table as 16-bit numbers (the form
// dialogs, text crystal files): Miller indices of 16 bits, a distance above 0.
conv::Field indexField();
conv::Field distanceField();

}  // namespace mBFDHQV4
