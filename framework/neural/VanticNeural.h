#pragma once

// Recurrent-network inference of the neural gain stage: compile-time LSTM / GRU models
// (NeuralModels.h) and their JSON model reader (NeuralModelJson.h).

#include "NeuralCpu.h"
#include "NeuralModelJson.h"
#include "NeuralModels.h"
#include "NeuralWeights.h"
