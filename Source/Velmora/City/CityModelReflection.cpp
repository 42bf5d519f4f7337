// Registration of the city model and the landmark record with the script
// package, under the names the engine and script content find them by.

#include "Velmora/City/CityModel.h"

// Registers the city actor's six runtime properties and the eight fields of the landmark record
// with the reflection system. The actor's properties are marked transient because they hold
// components that the loading code creates afresh: the route loader makes Car and Guide, the tile
// reader collects FineDetails, and the traffic setup fills CarKinds, PersonKinds and Lamps.
// Landmark fields carry the visible and read-only flags together, so Blueprints can read what the
// tile reader parsed but not change it.
IMPLEMENT_VELMORA_CLASS(ACityModel, "/Script/Velmora", "CityModel")
IMPLEMENT_VELMORA_PROPERTY(ACityModel, Car, CPF_Transient)
IMPLEMENT_VELMORA_PROPERTY(ACityModel, Guide, CPF_Transient)
IMPLEMENT_VELMORA_PROPERTY(ACityModel, CarKinds, CPF_Transient)
IMPLEMENT_VELMORA_PROPERTY(ACityModel, PersonKinds, CPF_Transient)
IMPLEMENT_VELMORA_PROPERTY(ACityModel, Lamps, CPF_Transient)
IMPLEMENT_VELMORA_PROPERTY(ACityModel, FineDetails, CPF_Transient)

IMPLEMENT_VELMORA_STRUCT(FCityLandmark, "/Script/Velmora", "CityLandmark")
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, OSMId, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, Label, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, LocalName, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, Category, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, Tour, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, Anchor, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, LatLon, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FCityLandmark, ViewWidth, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
