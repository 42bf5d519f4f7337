#pragma once

// The window system's hold on the renderer's GL context, for lending the
// context to another thread: a context is current on one thread at a time.
class IGLContextBinding
{
public:
	virtual ~IGLContextBinding() = default;
	// Makes the context current on the calling thread; false when it cannot.
	virtual bool MakeContextCurrent() = 0;
	// Leaves the calling thread with no context current.
	virtual void ReleaseContext() = 0;
};
