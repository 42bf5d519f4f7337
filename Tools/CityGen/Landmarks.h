#pragma once

#include "CityGen.h"

namespace CityGen
{
	// English sides of the label rows 0..18 (landmark categories and the parking row).
	const std::vector<std::string>& LabelRowsEnglish();
	// Radius around a landmark's anchor kept free of ordinary buildings (0 = none).
	double LandmarkClearance(int Index);
	// Height of the road surface nearest a point (bridge decks included).
	double RoadSurfaceAt(const City& C, double X, double Y);
	// True when the Greek interface translates the text (label row or word rows).
	bool LabelTranslates(const std::string& Text);
	void BuildBridge(Mesh& M, const City& C, const Stretch& St);
	void BuildLandmarkModels(Mesh& M, const City& C);
}
