#pragma once

// Recurrent-network inference of the neural gain stage: compile-time LSTM / GRU models
// (NeuralModels.h) and their JSON model reader (NeuralModelJson.h).

#include "framework/neural/NeuralCpu.h"
#include "framework/neural/NeuralModelJson.h"
#include "framework/neural/NeuralModels.h"
#include "framework/neural/NeuralWeights.h"
