#include "app/shell/Application.h"

CPdkApplication::~CPdkApplication() = default;

std::unique_ptr<CPdkApplication> CreateApplication(const PdkApplicationOptions& options)
{
    std::unique_ptr<CPdkApplication> application(new CPdkApplication());
    application->m_app = options.makeApp ? options.makeApp(options.modulePath)
                                         : std::make_unique<CPdkApp>(options.modulePath);
    application->m_closeOnTermination = options.closeOnTermination;
    return application;
}

int RunApplication(CPdkApplication& application)
{
    if (!application.App().InitInstance()) {
        application.App().ExitInstance();
        return 1;
    }
    return application.App().Run();
}
