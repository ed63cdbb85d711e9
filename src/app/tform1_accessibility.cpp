// Accessible names and descriptions for screen readers.

#include "app/tform1.h"

namespace lunoris {

void TForm1::describeControls() {}

}  // namespace lunoris
