#pragma once

// Everything in Core, for convenience.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/Text.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/Set.h"
#include "Engine/Core/SharedPtr.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Vector.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Box.h"
#include "Engine/Core/Color.h"
#include "Engine/Core/Log.h"
