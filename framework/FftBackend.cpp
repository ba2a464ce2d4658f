#include "FftBackend.h"

#include <mutex>

#if MORVALDEN_USE_FFTW
 #include <fftw3.h>
#endif

void prepareFftBackend() noexcept
{
   #if MORVALDEN_USE_FFTW
    // The planner of the FFT library is not thread-safe by default, and every convolution
    // plans on its own loader thread.
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
   #endif
}
