/*
 * Build compiles both stages, links them and keeps either a usable program or the reason there is
 * none, never a half-built one. Compile adds each stage's log to the error text, and Build puts
 * the program's name in front. The shared shader sources and the texture helper serve passes that
 * cover the whole viewport or read a target texel for texel.
 */
#include "Engine/Render/GL/GLProgram.h"

#include <vector>

namespace
{
	GLuint Compile(GLenum Type, const char* Source, const char* Defines, std::string& Error)
	{
		const GLuint Shader = glCreateShader(Type);
		// GLSL wants #version ahead of everything else, so Defines can only follow it.
		const char* Parts[3] = { "#version 330 core\n", Defines, Source };
		glShaderSource(Shader, 3, Parts, nullptr);
		glCompileShader(Shader);
		GLint Ok = GL_FALSE;
		glGetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
		if (!Ok)
		{
			GLint Len = 0;
			glGetShaderiv(Shader, GL_INFO_LOG_LENGTH, &Len);
			// At least one zeroed char, so Log.data() is a valid string even when the driver has
			// no log.
			std::vector<char> Log(size_t(Len > 1 ? Len : 1));
			glGetShaderInfoLog(Shader, GLsizei(Log.size()), nullptr, Log.data());
			Error += Type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ";
			Error += Log.data();
			glDeleteShader(Shader);
			return 0;
		}
		return Shader;
	}
}

// The corners are (-1,-1), (3,-1) and (-1,3). The long edge passes through (1,1), so the triangle
// covers the whole clip square.
const char* const GLFullViewportVs = R"(
void main()
{
	vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
	gl_Position = vec4(p, 0.0, 1.0);
}
)";

// gl_FragCoord lies at pixel centres, so (10.5, 20.5) truncates to texel (10, 20).
const char* const GLTexelCopyFs = R"(
uniform sampler2D uSource;
out vec4 oColor;
void main()
{
	oColor = texelFetch(uSource, ivec2(gl_FragCoord.xy), 0);
}
)";

void AllocNearestTexture(GLuint Texture, GLint InternalFormat, GLsizei W, GLsizei H, GLenum Format, GLenum Type)
{
	glBindTexture(GL_TEXTURE_2D, Texture);
	glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat, W, H, 0, Format, Type, nullptr);
	// The default minifying filter expects mipmaps; with level 0 alone the texture would be
	// incomplete.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

FGLProgram::~FGLProgram()
{
	Release();
}

void FGLProgram::Release()
{
	if (Program)
	{
		glDeleteProgram(Program);
		Program = 0;
	}
}

bool FGLProgram::Build(const char* Name, const char* VertexSource, const char* FragmentSource, const char* Defines)
{
	Release();
	Error.clear();
	// Both stages are compiled before either is checked, so one failed build can report the errors
	// of both.
	const GLuint Vs = Compile(GL_VERTEX_SHADER, VertexSource, Defines ? Defines : "", Error);
	const GLuint Fs = Compile(GL_FRAGMENT_SHADER, FragmentSource, Defines ? Defines : "", Error);
	if (!Vs || !Fs)
	{
		if (Vs)
		{
			glDeleteShader(Vs);
		}
		if (Fs)
		{
			glDeleteShader(Fs);
		}
		Error = std::string(Name) + ": " + Error;
		return false;
	}
	Program = glCreateProgram();
	glAttachShader(Program, Vs);
	glAttachShader(Program, Fs);
	glLinkProgram(Program);
	// Attached shaders are only marked for deletion here and go away with the program.
	glDeleteShader(Vs);
	glDeleteShader(Fs);
	GLint Ok = GL_FALSE;
	glGetProgramiv(Program, GL_LINK_STATUS, &Ok);
	if (!Ok)
	{
		GLint Len = 0;
		glGetProgramiv(Program, GL_INFO_LOG_LENGTH, &Len);
		std::vector<char> Log(size_t(Len > 1 ? Len : 1));
		glGetProgramInfoLog(Program, GLsizei(Log.size()), nullptr, Log.data());
		Error = std::string(Name) + ": link: " + Log.data();
		Release();
		return false;
	}
	return true;
}

GLenum DrainGLErrors()
{
	GLenum First = GL_NO_ERROR;
	// The cap ends the loop even if glGetError never returns GL_NO_ERROR.
	for (int i = 0; i < 32; ++i)
	{
		const GLenum E = glGetError();
		if (E == GL_NO_ERROR)
		{
			break;
		}
		if (First == GL_NO_ERROR)
		{
			First = E;
		}
	}
	return First;
}
