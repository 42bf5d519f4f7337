// The model's default components, the set-up of the components it creates
// while loading, and its registration with the script package.

#include "City/CityTestEnv.h"
#include "City/TileFileWriter.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/DirectionalLightComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Engine/Framework/Components/SkyAtmosphereComponent.h"
#include "Engine/Framework/Components/SkyLightComponent.h"

#include <gtest/gtest.h>

#include <set>

using namespace CityTest;

namespace
{
	// Finds a component by its object name among the model's direct inner objects. The result is
	// null both when the name is missing and when the object has another type, so the null checks
	// in the tests cover both cases.
	template <typename T>
	T* Named(ACityModel* Model, const char* Name)
	{
		for (UObject* Inner : Model->GetInnerObjects())
		{
			if (Inner->GetName().Equals(FString(Name)))
			{
				return Cast<T>(Inner);
			}
		}
		return nullptr;
	}

	// Looks at a freshly spawned model without calling LoadCity, so the values come from its
	// construction alone.
	TEST(CityModelSetup, DefaultComponentsLightTheCity)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		USceneComponent* Origin = Named<USceneComponent>(Model, "Origin");
		ASSERT_NE(Origin, nullptr);
		EXPECT_EQ(Model->GetRootComponent(), Origin);

		UDirectionalLightComponent* Sun = Named<UDirectionalLightComponent>(Model, "Afternoon");
		ASSERT_NE(Sun, nullptr);
		EXPECT_EQ(Sun->GetAttachParent(), Origin);
		EXPECT_EQ(Sun->GetMobility(), EComponentMobility::Movable);
		EXPECT_EQ(Sun->GetRelativeRotation(), FRotator(-43.0, 139.0, 0.0));
		// Passed with the sRGB flag, so it is kept through 8-bit sRGB.
		const FLinearColor Colour = Sun->GetLightColor();
		// Near white, one 8-bit sRGB step is about 0.009 in linear colour, so rounding moves a
		// channel by less than 0.005.
		EXPECT_NEAR(Colour.R, 1.0f, 0.005f);
		EXPECT_NEAR(Colour.G, 0.94f, 0.005f);
		EXPECT_NEAR(Colour.B, 0.84f, 0.005f);
		EXPECT_FLOAT_EQ(Sun->Intensity, 3.55f);
		EXPECT_FLOAT_EQ(Sun->LightSourceAngle, 2.4f);
		EXPECT_TRUE(Sun->bAtmosphereSunLight);
		EXPECT_FLOAT_EQ(Sun->DynamicShadowDistanceMovableLight, 180000.0f);
		EXPECT_EQ(Sun->DynamicShadowCascades, 4);

		USkyAtmosphereComponent* Sky = Named<USkyAtmosphereComponent>(Model, "Sky");
		ASSERT_NE(Sky, nullptr);
		EXPECT_EQ(Sky->GetAttachParent(), Origin);

		USkyLightComponent* Fill = Named<USkyLightComponent>(Model, "SkyFill");
		ASSERT_NE(Fill, nullptr);
		EXPECT_EQ(Fill->GetAttachParent(), Origin);
		EXPECT_EQ(Fill->GetMobility(), EComponentMobility::Movable);
		EXPECT_FLOAT_EQ(Fill->Intensity, 0.55f);
		EXPECT_FLOAT_EQ(Fill->LowerHemisphereColor.R, 0.07f);
		EXPECT_FLOAT_EQ(Fill->LowerHemisphereColor.G, 0.065f);
		EXPECT_FLOAT_EQ(Fill->LowerHemisphereColor.B, 0.052f);

		// Nothing else is built before the load.
		EXPECT_EQ(Model->Car, nullptr);
		EXPECT_EQ(Model->Guide, nullptr);
		EXPECT_EQ(Model->GetLamps(), nullptr);
		EXPECT_EQ(Model->KindInstancesUsed[0], 0);
		EXPECT_FALSE(Model->bFineDetailsHidden);
	}

	// Loads a small city that yields one mesh of each sort, then runs the same checks over all
	// four. Only the shadow and visibility flags differ between them.
	TEST(CityModelSetup, LoadedMeshesHangUnderTheOriginWithTheCityMaterial)
	{
		FCityTestEnv Env;
		// The route supplies the car's geometry; without a route file there would be no driving
		// loop to build.
		Env.WriteText("City/Route.json",
			R"({"step":1,"points":[[0,0,0,1]],"stops":[],"car":[[0,0,0,1,0,0,0,1,0,3,38,190,255]]})");
		FTileFile Main;
		Main.MakeExpanded();
		Env.WriteTile("City/Expanded.vlm", Main);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadCity());
		UMaterialInterface* Material = Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
		// The meshes are compared with this pointer below, so loading the same path again has to
		// return the same object.
		ASSERT_NE(Material, nullptr);

		struct FExpected
		{
			UProceduralMeshComponent* Mesh;
			bool bShadow;
			bool bVisible;
		};
		const std::vector<UProceduralMeshComponent*> Meshes = Env.ProceduralMeshes(Model);
		// The count is asserted before Meshes[0] is read. Taking that entry as the tile relies on
		// the tile being created before the car, the guide and the lamps.
		ASSERT_EQ(Meshes.size(), 4u); // one tile, Car, Guide, Lamps
		// The tile is visible from the start, while the other three begin hidden. The car casts a
		// shadow like the tile; the guide and the lamps cast none.
		const FExpected Expected[] = {{Meshes[0], true, true}, {Model->Car, true, false}, {Model->Guide, false, false},
			{Model->GetLamps(), false, false}};
		for (const FExpected& E : Expected)
		{
			// Ends the test on a null mesh, since the checks after it dereference the pointer.
			ASSERT_NE(E.Mesh, nullptr);
			EXPECT_EQ(E.Mesh->GetOuter(), Model);
			EXPECT_EQ(E.Mesh->GetAttachParent(), Model->GetRootComponent());
			EXPECT_TRUE(E.Mesh->IsRegistered());
			EXPECT_EQ(E.Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
			EXPECT_FALSE(E.Mesh->CanEverAffectNavigation());
			EXPECT_EQ(E.Mesh->GetMaterial(0), Material);
			EXPECT_EQ(E.Mesh->GetCastShadow(), E.bShadow);
			EXPECT_EQ(E.Mesh->IsVisible(), E.bVisible);
		}
		EXPECT_EQ(Model->Car->GetMobility(), EComponentMobility::Movable);
		EXPECT_EQ(Model->Guide->GetMobility(), EComponentMobility::Movable);
		EXPECT_EQ(Model->GetLamps()->GetMobility(), EComponentMobility::Movable);
	}

	// Looks the class and the landmark struct up by path and expects the very objects that the C++
	// types return, so a second registration under the same name would not pass.
	TEST(CityModelSetup, RegisteredWithTheScriptPackage)
	{
		UClass* Class = FindClassByPath(TEXT("/Script/Velmora.CityModel"));
		ASSERT_NE(Class, nullptr);
		EXPECT_EQ(Class, ACityModel::StaticClass());
		EXPECT_EQ(Class->GetSuperClass(), AActor::StaticClass());
		// A set, because the order in which the class registers its properties does not matter
		// here. A missing, additional or non-transient property fails the test.
		std::set<std::string> Transient;
		for (const FProperty& Property : Class->GetProperties())
		{
			EXPECT_TRUE(Property.HasAnyPropertyFlags(CPF_Transient)) << Property.Name.ToUTF8();
			Transient.insert(Property.Name.ToUTF8());
		}
		EXPECT_EQ(Transient,
			(std::set<std::string>{"Car", "Guide", "CarKinds", "PersonKinds", "Lamps", "FineDetails"}));

		UScriptStruct* Struct = FindStructByPath(TEXT("/Script/Velmora.CityLandmark"));
		ASSERT_NE(Struct, nullptr);
		EXPECT_EQ(Struct, FCityLandmark::StaticStruct());
		// A vector, unlike the set above: the struct's properties must also come in exactly this
		// order, so a new field has to be added at the matching place in the list.
		std::vector<std::string> Names;
		for (const FProperty& Property : Struct->GetProperties())
		{
			EXPECT_TRUE(Property.HasAnyPropertyFlags(CPF_BlueprintReadOnly)) << Property.Name.ToUTF8();
			Names.push_back(Property.Name.ToUTF8());
		}
		EXPECT_EQ(Names, (std::vector<std::string>{"OSMId", "Label", "LocalName", "Category", "Tour", "Anchor",
							 "LatLon", "ViewWidth"}));
		// A default record views from 120 m.
		FCityLandmark Landmark;
		// The width is stored in centimetres.
		EXPECT_FLOAT_EQ(Landmark.ViewWidth, 12000.0f);
		EXPECT_TRUE(Landmark.Tour.IsEmpty());
	}
}
