#pragma once

/** Gets the FFT library ready for JUCE's convolutions, whose loader threads plan their
    transforms at the same time. Call before the first convolution or FFT is prepared;
    later calls cost nothing. */
void prepareFftBackend() noexcept;
