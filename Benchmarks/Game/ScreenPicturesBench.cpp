// Pictures of every screen of the program, rendered headless through the real
// renderer at a window size and in a language of the benchmark's arguments
// (width, height, 0 English / 1 Greek): the title menu, the credits, the map
// with its title panel, a pin's and a parking sign's tooltip, a landmark focused (the mill with
// its sub-views and link, the fortress and the clock tower with their
// companion buttons, two plain landmarks), the tour under way, the fly-over,
// the ride from outside and from the driver's seat, a call of the technician
// game, an arrival's toast and the end of a shift. Each
// lands in the screenshot folder as <Screen>-<W>x<H>-<en|el>.png; this is a
// look at the screens, not a timing.
//
//   cmake --build --preset release --target GameBench
//   export SDL_VIDEODRIVER=offscreen VELMORA_USER_DIR=/tmp/p
//   build/release/Benchmarks/GameBench --benchmark_filter=ScreenPictures/1280/720/0   (one set)
//   build/release/Benchmarks/GameBench --benchmark_filter=ScreenPictures              (all eight)

#include "Engine/Core/Config.h"
#include "Engine/Framework/PlayerController.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/DemoCity.h"
#include "Velmora/Interface/CityHUD.h"
#include "Velmora/Interface/CityTexts.h"

#include "RealProgram/RealProgram.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
	// The program with its pictures named after the screen, the window size and the language.
	struct FPictureProgram : FRealProgram
	{
		FString Suffix;

		// Until the map camera's timed flight has ended, then eased onto its targets.
		void Land()
		{
			for (int32 I = 0; I < 900 && Camera()->FlightDuration > 0.f; ++I)
			{
				Loop->Tick();
			}
			Frames(90);
		}

		void MouseAway() { MoveMouse(-100.0, -100.0); }

		void Picture(const TCHAR* Screen) { Screenshot(FString(Screen) + Suffix + TEXT(".png")); }
	};

	// Focuses a landmark on the map and waits for the view to settle.
	void ShowLandmark(FPictureProgram& Program, int32 Index)
	{
		Program.Camera()->FocusLandmark(Index);
		Program.Land();
	}
} // namespace

static void ScreenPictures(benchmark::State& State)
{
	// No settings are read or written: the language is the argument's, no best score is kept.
	FConfigCacheIni* SavedConfig = GConfig;
	GConfig = nullptr;
	const int32 Width = static_cast<int32>(State.range(0));
	const int32 Height = static_cast<int32>(State.range(1));
	const bool bGreek = State.range(2) != 0;
	for (auto _ : State)
	{
		std::srand(2027u);
		FPictureProgram Program;
		Program.Suffix = FString::Printf(TEXT("-%dx%d-%s"), Width, Height, bGreek ? TEXT("el") : TEXT("en"));
		if (!Program.Start(Width, Height))
		{
			State.SkipWithError(("cannot run the program: " + Program.Error).c_str());
			break;
		}
		ACityCamera* Camera = Program.Camera();
		ACityHUD* Hud = Program.Hud();
		Camera->bGreek = bGreek;
		Program.MouseAway();
		Program.Frames(60);

		Program.Picture(TEXT("Menu"));
		Camera->bCreditsShown = true;
		Program.Picture(TEXT("Credits"));
		Camera->bCreditsShown = false;

		// The map, as Explore leaves it, with the pointer on a pin.
		Camera->StartExplore();
		Program.Land();
		Program.Picture(TEXT("Map"));
		const FVector2D Pin = Hud->PinLocation(VelmoraDemoCity::CathedralIndex);
		Program.MoveMouse(Pin.X + 2.0, Pin.Y);
		Program.Picture(TEXT("MapTooltip"));
		// The pointer on the first parking sign well inside the window.
		for (const FCityParking& Place : Camera->City->Parking)
		{
			const FVector Sign = Hud->Project(Place.Location, true);
			if (Sign.Z > 0.0 && Sign.X > 0.2 * Width && Sign.X < 0.8 * Width && Sign.Y > 0.2 * Height
				&& Sign.Y < 0.8 * Height && Hud->PinAt(FVector2D(Sign.X, Sign.Y)) == -1)
			{
				Program.MoveMouse(Sign.X + 2.0, Sign.Y + 2.0);
				break;
			}
		}
		Program.Picture(TEXT("MapParking"));
		Program.MouseAway();

		ShowLandmark(Program, VelmoraDemoCity::MillIndex);
		Program.Picture(TEXT("MapMill"));
		ShowLandmark(Program, VelmoraDemoCity::FortressIndex);
		Program.Picture(TEXT("MapFortress"));
		ShowLandmark(Program, VelmoraDemoCity::ClockTowerIndex);
		Program.Picture(TEXT("MapClock"));
		ShowLandmark(Program, VelmoraDemoCity::MansionIndex);
		Program.Picture(TEXT("MapMansion"));
		ShowLandmark(Program, VelmoraDemoCity::MusicMuseumIndex);
		Program.Picture(TEXT("MapMuseum"));

		// The tour dwelling at its second stop.
		Camera->ReturnFromLandmark();
		Program.Land();
		Camera->StartTour();
		for (int32 I = 0; I < 3000 && Camera->bTourActive && !(Camera->TourIndex == 1 && Camera->FlightDuration <= 0.f);
			 ++I)
		{
			Program.Loop->Tick();
		}
		Program.Frames(60);
		Program.Picture(TEXT("Tour"));

		// The fly-over circling a landmark, 3 s into its shot.
		Camera->StartFlyOver();
		for (int32 Pick = 0; Pick < 50 && Camera->FlyOverLandmark < 0; ++Pick)
		{
			Camera->PickFlyOverTarget();
		}
		Camera->ShotTime = 3.f;
		Program.Frames(2);
		Program.Picture(TEXT("FlyOver"));

		Camera->BackToMenu();
		Camera->bDriverSeat = false;
		Camera->StartRide();
		Program.Frames(300);
		Program.Picture(TEXT("RideOutside"));
		Camera->bDriverSeat = true;
		Program.Frames(90);
		Program.Picture(TEXT("RideDriverSeat"));

		Camera->BackToMenu();
		Camera->StartTechnicianGame();
		Program.Frames(120);
		Program.Picture(TEXT("DriveCall"));
		// An arrival with the clean drive bonus, as its toast shows it; the score card counts it.
		Camera->Score += 450;
		Camera->ToastText = UiText(21, bGreek ? 1 : 0) + TEXT("450   ") + UiText(25, bGreek ? 1 : 0);
		Camera->ToastTime = 2.2f;
		Program.Frames(2);
		Program.Picture(TEXT("DriveToast"));
		Camera->Score = 1185;
		Camera->BestScore = 1420;
		Camera->Lives = 1;
		Camera->TimeLeft = 0.f;
		Program.Frames(90);
		Program.Picture(TEXT("DriveEndOfShift"));
		State.counters["game_over"] = Camera->bGameOver ? 1.0 : 0.0;
	}
	GConfig = SavedConfig;
}
BENCHMARK(ScreenPictures)
	->Args({1280, 720, 0})
	->Args({1280, 720, 1})
	->Args({1920, 1080, 0})
	->Args({1920, 1080, 1})
	->Args({800, 600, 0})
	->Args({800, 600, 1})
	->Args({1024, 1366, 0})
	->Args({1024, 1366, 1})
	->Unit(benchmark::kMillisecond)
	->Iterations(1);
