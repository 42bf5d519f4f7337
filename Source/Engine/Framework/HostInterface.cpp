/*
 * Plays scripted events to the loop: PumpEvents hands over the queue in order, applying resizes
 * with negative sizes raised to 0, and ScrollWheel(-3) queues three MouseScrollDown taps.
 */
#include "Engine/Framework/HostInterface.h"

void FNullHostWindow::PumpEvents(TArray<FHostEvent>& OutEvents)
{
	for (const FHostEvent& Event : Queue)
	{
		if (Event.Type == EHostEventType::Resize)
		{
			Size = FIntPoint(Event.Width > 0 ? Event.Width : 0, Event.Height > 0 ? Event.Height : 0);
		}
		OutEvents.Add(Event);
	}
	Queue.Reset();
}

void FNullHostWindow::ScrollWheel(int32 Notches)
{
	const FKey Key = Notches > 0 ? EKeys::MouseScrollUp : EKeys::MouseScrollDown;
	const int32 Count = Notches > 0 ? Notches : -Notches;
	for (int32 I = 0; I < Count; ++I)
	{
		TapKey(Key);
	}
}
