#pragma once

#include "CapturingLogger.h"
#include "XvfbDisplay.h"
#include "device/CSDLDevice.h"
#include "kel/core/Logging.h"
#include "video/opengl/COpenGLDriver.h"
#include "video/opengl/OpenGLHeaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kel::test
{

/// A window of `Width` x `Height` with an OpenGL context and the driver on it, on a virtual display of the
/// test program's own. Each test starts on a fresh device and fails when it leaves a GL error behind.
class OpenGLDriverTest : public ::testing::Test
{
public:
    static constexpr u32 Width = 64;
    static constexpr u32 Height = 48;

    static void SetUpTestSuite()
    {
        if (hasProgram("Xvfb"))
            display_ = new XvfbDisplay();
    }

    static void TearDownTestSuite()
    {
        delete display_;
        display_ = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!display_ || !display_->ready())
            GTEST_SKIP() << "needs Xvfb";
        SDeviceCreationParameters parameters = creationParameters();
        device_ = adopt(new CSDLDevice(parameters));
        driver_ = dynamic_cast<video::COpenGLDriver*>(device_->getVideoDriver());
        ASSERT_NE(driver_, nullptr) << "no OpenGL driver";
        log_.messages.clear();
    }

    void TearDown() override
    {
        if (driver_)
        {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
        }
        driver_ = nullptr;
        device_ = nullptr;
    }

    virtual SDeviceCreationParameters creationParameters() const
    {
        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_SDL;
        parameters.DriverType = video::DRIVER_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(Width, Height);
        parameters.ColorBits = 32;
        parameters.DepthBits = 24;
        parameters.StencilBuffer = true;
        return parameters;
    }

    /// The pixel at (x, y) counted from the upper left of the back buffer, as 0xAARRGGBB with alpha 0xFF.
    static video::SColor pixel(u32 x, u32 y)
    {
        GLubyte rgba[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(GLint(x), GLint(Height - 1 - y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return video::SColor(0xFF, rgba[0], rgba[1], rgba[2]);
    }

    /// The whole back buffer, rows from the top, as 0xFFRRGGBB words.
    static std::vector<u32> frame()
    {
        std::vector<GLubyte> rgba(Width * Height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<u32> words(Width * Height);
        for (u32 y = 0; y < Height; ++y)
            for (u32 x = 0; x < Width; ++x)
            {
                const GLubyte* p = &rgba[((Height - 1 - y) * Width + x) * 4];
                words[y * Width + x] = 0xFF000000u | u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
            }
        return words;
    }

    CapturingLogger log_;
    RefPtr<CSDLDevice> device_;
    video::COpenGLDriver* driver_ = nullptr;

private:
    static inline XvfbDisplay* display_ = nullptr;
};

} // namespace kel::test
