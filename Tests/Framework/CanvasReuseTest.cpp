// The canvas keeps the text storage of one frame's items for the next
// frame's: every frame must still record exactly its own calls and texts,
// whatever the earlier frames held.

#include "Engine/Framework/Framework.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	struct FCall
	{
		bool bText;
		const char16_t* Text; // for text items
	};

	void Record(UCanvas& Canvas, const std::vector<FCall>& Calls)
	{
		float X = 0.f;
		for (const FCall& Call : Calls)
		{
			X += 10.f;
			if (Call.bText)
			{
				FCanvasTextItem Item(FVector2D(X, 5.0), FText::FromString(FString(Call.Text)), nullptr, FLinearColor(1, 1, 1, 1));
				Canvas.DrawItem(Item);
			}
			else
			{
				Canvas.AddRect(FLinearColor(0, 0, 0, 1), X, 5.f, 4.f, 4.f);
			}
		}
	}

	void ExpectRecorded(const UCanvas& Canvas, const std::vector<FCall>& Calls)
	{
		const FCanvasDrawList& List = Canvas.GetDrawList();
		ASSERT_EQ(List.Num(), int32(Calls.size()));
		for (int32 i = 0; i < List.Num(); ++i)
		{
			SCOPED_TRACE(i);
			EXPECT_FLOAT_EQ(List[i].X, 10.f * float(i + 1));
			if (Calls[size_t(i)].bText)
			{
				EXPECT_EQ(List[i].Type, ECanvasDrawType::Text);
				EXPECT_EQ(List[i].Text, FString(Calls[size_t(i)].Text));
				EXPECT_EQ(List[i].Typeface, FName(TEXT("Regular")));
				EXPECT_EQ(List[i].FontSize, 20);
			}
			else
			{
				EXPECT_EQ(List[i].Type, ECanvasDrawType::Rect);
				EXPECT_TRUE(List[i].Text.IsEmpty());
			}
		}
	}
}

TEST(CanvasReuse, EachFrameRecordsItsOwnTextsOverReusedStorage)
{
	// Long texts then shorter and empty ones (old characters must not show
	// through), more texts than before (fresh storage), rectangles where
	// texts were, and an empty frame in between.
	const std::vector<std::vector<FCall>> Frames = {
		{ { true, u"Πύργος Kelmiro, the clock tower by the harbour" }, { false, nullptr }, { true, u"Mill" } },
		{ { true, u"x" }, { true, u"" }, { false, nullptr } },
		{},
		{ { false, nullptr }, { true, u"Ωρολόγιο" }, { true, u"Back to the menu" }, { true, u"Explore the city on foot" },
			{ true, u"Ride along" } },
		{ { true, u"" }, { false, nullptr }, { false, nullptr }, { true, u"Πύργος" } },
	};
	UCanvas* Canvas = NewObject<UCanvas>();
	for (size_t f = 0; f < Frames.size(); ++f)
	{
		SCOPED_TRACE(f);
		// Odd frames start with Init as the frame loop does, even ones with Reset.
		if (f % 2)
		{
			Canvas->Init(640, 480, nullptr);
		}
		else
		{
			Canvas->Reset();
		}
		Record(*Canvas, Frames[f]);
		ExpectRecorded(*Canvas, Frames[f]);
	}
	Canvas->Reset();
	EXPECT_EQ(Canvas->GetDrawList().Num(), 0);
}
