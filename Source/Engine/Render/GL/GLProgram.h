#pragma once

// Compiling and linking GLSL programs; a failure keeps the driver's log.

#include <epoxy/gl.h>

#include <string>

class FGLProgram
{
public:
	FGLProgram() = default;
	~FGLProgram();
	FGLProgram(const FGLProgram&) = delete;
	FGLProgram& operator=(const FGLProgram&) = delete;

	// Builds from vertex and fragment sources (without the #version line,
	// which is added, followed by Defines). False with the log in GetError().
	bool Build(const char* Name, const char* VertexSource, const char* FragmentSource, const char* Defines = "");
	void Release();

	GLuint Get() const { return Program; }
	GLint Uniform(const char* Name) const { return glGetUniformLocation(Program, Name); }
	const std::string& GetError() const { return Error; }

private:
	GLuint Program = 0;
	std::string Error;
};

// Drains glGetError; returns the first error (GL_NO_ERROR when none).
GLenum DrainGLErrors();
