// The handler's two fixed tables of French texts, in code page 437: the DOS
// error texts, position = DOS extended error code (1 to 88), and the generic
// error texts, position = the run time's general error code (1 to 40). Each
// call builds a fresh table; look texts up with table_text, which gives ""
// outside the table.
#pragma once
#include "platform/rt/text_table.h"

namespace gesterr {

// 88 texts; the codes that DOS reserves read "Réservé".
TextTable dos_error_table();
// 40 texts; the codes that the run time leaves unused read "Indéfinie".
TextTable generic_error_table();

}  // namespace gesterr
