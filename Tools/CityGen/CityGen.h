#pragma once

// The demo city generator: one in-memory city built from a fixed seed, checked
// against the rules of the content formats, then written as the content files.
// Units: metres, degrees, m/s; x north, y east, z up.

#include <cstdint>
#include <string>
#include <vector>

namespace CityGen
{
	struct Vec3
	{
		double X = 0, Y = 0, Z = 0;
	};
	inline Vec3 operator+(Vec3 A, Vec3 B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
	inline Vec3 operator-(Vec3 A, Vec3 B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
	inline Vec3 operator*(Vec3 A, double S) { return {A.X * S, A.Y * S, A.Z * S}; }
	inline double Dot(Vec3 A, Vec3 B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
	inline Vec3 Cross(Vec3 A, Vec3 B) { return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X}; }

	struct Color
	{
		uint8_t R = 255, G = 255, B = 255;
	};

	// Surface class codes of the triangle records.
	constexpr uint8_t ClassFlat = 255;
	constexpr uint8_t ClassSmooth = 14;
	constexpr uint8_t ClassPlayerOnly = 254;

	// One 40-byte triangle record as it is stored.
	struct TriRecord
	{
		float V[9];
		uint8_t R, G, B, A;
	};
	static_assert(sizeof(TriRecord) == 40, "triangle record must be 40 bytes");

	// One 28-byte instance record.
	struct InstRecord
	{
		float X, Y, Z, Yaw, SX, SY, SZ;
	};
	static_assert(sizeof(InstRecord) == 28, "instance record must be 28 bytes");

	// A triangle soup. Add() orients every triangle so that its normal
	// (V1 - V0) x (V2 - V0) points along the given outward direction.
	struct Mesh
	{
		std::vector<TriRecord> Tris;
		void Add(Vec3 A, Vec3 B, Vec3 C, Color Col, Vec3 Outward, uint8_t Class = ClassFlat);
		// Quad A B C D (in order around its edge), split along A-C.
		void Quad(Vec3 A, Vec3 B, Vec3 C, Vec3 D, Color Col, Vec3 Outward, uint8_t Class = ClassFlat);
		void Append(const Mesh& Other) { Tris.insert(Tris.end(), Other.Tris.begin(), Other.Tris.end()); }
	};

	// Solid primitives; every face outward.
	// Axis-aligned box turned by Yaw degrees about its own bottom centre (X, Y, Z0).
	void AddBox(Mesh& M, Vec3 BottomCentre, double LenX, double LenY, double Height, double YawDeg, Color Col,
		bool bBottom = false, uint8_t Class = ClassFlat);
	// Box with per-face colours for the top (roof) and the sides.
	void AddBlock(Mesh& M, Vec3 BottomCentre, double LenX, double LenY, double Height, double YawDeg, Color Side,
		Color Top);
	// Vertical prism with N sides (a cylinder), optionally tapering to TopRadius.
	void AddPrism(Mesh& M, Vec3 BottomCentre, double Radius, double TopRadius, double Height, int Sides, Color Col,
		uint8_t Class = ClassFlat, bool bCaps = true);
	// Horizontal cylinder along the local y axis (wheels), turned by Yaw.
	void AddWheel(Mesh& M, Vec3 Centre, double Radius, double Width, int Sides, Color Col, uint8_t Class);
	// Pyramid (spire / hip roof tip) over a rectangle.
	void AddPyramid(Mesh& M, Vec3 BottomCentre, double LenX, double LenY, double Height, double YawDeg, Color Col);
	// Gable roof over a rectangle, ridge along the local x axis.
	void AddGable(Mesh& M, Vec3 BottomCentre, double LenX, double LenY, double Height, double YawDeg, Color Roof,
		Color Gable);
	// Hip roof over a rectangle (ridge along the longer side).
	void AddHip(Mesh& M, Vec3 BottomCentre, double LenX, double LenY, double Height, double YawDeg, Color Roof);
	// Dome (half sphere) with Rings x Sides facets, smooth corners shared exactly.
	void AddDome(Mesh& M, Vec3 Centre, double Radius, int Rings, int Sides, Color Col, uint8_t Class = ClassFlat);
	// Sphere (subdivided icosahedron), corners shared exactly.
	void AddSphere(Mesh& M, Vec3 Centre, double RX, double RY, double RZ, int Subdiv, Color Col, uint8_t Class);
	// A thin wall segment between two points on the ground.
	void AddWall(Mesh& M, Vec3 A, Vec3 B, double Thick, double Height, Color Col);
	// A flat disc (upward) of N sides.
	void AddDisc(Mesh& M, Vec3 Centre, double Radius, int Sides, Color Col);

	// Deterministic random numbers (SplitMix64), independent of the standard library.
	struct Rng
	{
		uint64_t State;
		explicit Rng(uint64_t Seed) : State(Seed) {}
		uint64_t Next()
		{
			uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
			Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
			Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
			return Z ^ (Z >> 31);
		}
		double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
		double Range(double Lo, double Hi) { return Lo + (Hi - Lo) * Uniform(); }
		int Int(int Lo, int Hi) { return Lo + int(Next() % uint64_t(Hi - Lo + 1)); }
		bool Chance(double P) { return Uniform() < P; }
	};

	// The terrain grid and the height function the program uses on it.
	struct Terrain
	{
		double StartX = 0, StartY = 0, StepX = 10, StepY = 10;
		int CountX = 0, CountY = 0; // rows along x (north), entries along y (east)
		std::vector<double> Samples; // metres (as written, 1 cm steps), element i * CountY + j
		double Sample(int I, int J) const { return Samples[size_t(I) * CountY + J]; }
		// The bilinear-on-triangles height of the grid, exactly as the program reads it.
		double Height(double X, double Y) const;
	};

	// Ground model of the district, before sampling into the grid.
	double RiverCentreX(double Y);
	double NaturalHeight(double X, double Y);

	struct Landmark
	{
		std::string Id, Label, Name, Category, Tour;
		double X = 0, Y = 0, Z = 0, Lat = 0, Lon = 0, View = 0;
	};

	struct Parking
	{
		std::string Name, Detail;
		double X = 0, Y = 0, Z = 0;
	};

	struct DetailKind
	{
		std::string Name;
		Mesh Model;
		std::vector<InstRecord> Instances;
	};

	struct TileFile
	{
		std::string Name; // below City/
		std::vector<std::vector<TriRecord>> Tiles;
		std::vector<DetailKind> Kinds;
		std::vector<Landmark> Landmarks;
		bool bMain = false;
		bool bExpanded = false; // carries grid, details and parking
		double North = 0, East = 0;
		uint64_t TriangleCount() const;
		uint64_t InstanceBytes() const;
	};

	enum class RoadClass
	{
		Lane = 0,
		Street = 1,
		Arterial = 2
	};

	struct StreetNode
	{
		double X, Y, Z;
	};
	struct Stretch
	{
		int A, B;
		double HalfWidth;
		int Name;
		bool bTwoWay;
		RoadClass Class;
		bool bBridge;
	};
	struct StreetNetwork
	{
		std::vector<StreetNode> Nodes;
		std::vector<Stretch> Stretches;
		std::vector<std::string> Names;
		std::vector<std::pair<int, int>> Lights;    // node, group
		std::vector<std::pair<int, int>> StopSigns; // node, from
		std::vector<std::vector<int>> NodeStretches() const;
	};

	struct RoutePoint
	{
		double X, Y, Z, Speed;
	};
	struct RouteStop
	{
		std::string Id;
		double S = 0, Resume = 0;
		bool bLift = false;
	};
	struct Route
	{
		double Step = 0;
		std::vector<RoutePoint> Points;
		std::vector<RouteStop> Stops;
		Mesh Car;
	};

	struct Options
	{
		std::string Preset = "demo";
		uint64_t Seed = 0x56454C4D4F5241ull; // "VELMORA"
		int Level = -1;                     // gzip level, -1 = preset default
	};

	// Parameters that differ between presets.
	struct PresetParams
	{
		double North, East;       // extents
		double GridHalfX, GridHalfY;
		double StreetMinX, StreetMaxX, StreetMinY, StreetMaxY;
		double Spacing0, Spacing1; // street spacing range
		int GroundSplit;           // ground triangles split into GroundSplit^2 pieces
		double ForcedNodeSpacing;  // 0 = none; else degree-2 nodes at least this often
		bool bStress;
		int Level;
	};
	PresetParams ParamsFor(const std::string& Preset);

	struct City
	{
		PresetParams Params;
		Terrain Grid;
		StreetNetwork Streets;
		std::vector<Landmark> Landmarks; // all, in load order (main file's first)
		std::vector<Parking> ParkingPlaces;
		std::vector<TileFile> Files;     // Expanded first, then its details, then Central
		std::vector<std::string> Details;
		Route Loop;
		std::vector<Vec3> FlatRoofs; // tops of flat-roofed buildings (for roof details)
		std::vector<InstRecord> FrontHedges; // hedges in front of the outer houses
		const TileFile* Find(const std::string& Name) const;
	};

	// Build the whole city for a preset. Never fails; Validate decides.
	City Generate(const Options& Opt);

	// Every rule the content must keep. Returns the broken rules (empty when all hold).
	std::vector<std::string> Validate(const City& C);

	// Render the content files in memory: (path below the content folder, bytes).
	struct OutputFile
	{
		std::string Path;
		std::string Bytes;
	};
	std::vector<OutputFile> Serialize(const City& C, int Level);
	// Write files atomically (temp file in the same folder, then rename).
	bool WriteAll(const std::string& ContentDir, const std::vector<OutputFile>& Files, std::string& Error);

	// Pieces shared by the builders.
	void BuildStreets(City& C, Rng& R);
	void BuildRoute(City& C);
	void BuildTiles(City& C, Rng& R);
	void BuildDetails(City& C, Rng& R);
	void BuildStressInstances(City& C);
	void BuildLandmarkTable(City& C);
	Mesh BuildCar();
	Mesh BuildPerson(int Variant);
	bool InReservedGround(double X, double Y, double Margin); // landmark grounds without the street grid
	bool InKelmiro(double X, double Y, double Margin);
	double RoadSurfaceZ(const StreetNetwork& S, int Stretch, double T); // node-linear z at fraction T

	// Overview projection used by the program's map camera (for the pin check).
	struct ScreenPoint
	{
		double X, Y;
	};
	std::vector<ScreenPoint> OverviewPinHeads(const City& C, bool bExpanded, int Width, int Height,
		std::vector<ScreenPoint>* Anchors = nullptr);
}
