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

// One triangle over the viewport, drawn as three vertices without attributes
// (glDrawArrays(GL_TRIANGLES, 0, 3) with an empty vertex array bound).
extern const char* const GLFullViewportVs;
// Each pixel takes the texel at the same place of the texture on unit 0
// (uSource), so a copy of a target of the viewport's size is exact.
extern const char* const GLTexelCopyFs;

// Binds Texture to GL_TEXTURE_2D and gives it W x H texels of the format,
// unfilled and read without filtering (a target read texel for texel).
void AllocNearestTexture(GLuint Texture, GLint InternalFormat, GLsizei W, GLsizei H, GLenum Format, GLenum Type);

// Drains glGetError; returns the first error (GL_NO_ERROR when none).
GLenum DrainGLErrors();
