/*
 * Builds the UFunction that describes a delegate's parameters and enters it in the reflection
 * registry before returning it; multicast signatures carry one flag more than single ones.
 */
#include "Engine/Framework/Delegate.h"

namespace Velmora::Private
{
	UFunction* RegisterDelegateSignature(const TCHAR* Package, const TCHAR* Name, TArray<FProperty> Params,
		int32 ParmsSize, int32 ParmsAlignment, bool bMulticast)
	{
		uint32 Flags = FUNC_Delegate | FUNC_Public;
		if (bMulticast)
		{
			Flags |= FUNC_MulticastDelegate;
		}
		UFunction* Signature = new UFunction(FString(Package), FString(Name), Flags, nullptr, std::move(Params),
			ParmsSize, ParmsAlignment, nullptr);
		FReflectionRegistry::Get().Register(Signature);
		return Signature;
	}
}
