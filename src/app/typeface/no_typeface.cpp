// A build without the station's own typeface: the window draws from the installed fonts.
#include <cstddef>

namespace caption::app {

extern const unsigned char kStationTypeface[];
extern const std::size_t kStationTypefaceSize;
const unsigned char kStationTypeface[] = {0};
const std::size_t kStationTypefaceSize = 0;

}  // namespace caption::app
