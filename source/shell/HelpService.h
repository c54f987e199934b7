// The help the forms ask for: the table of contents, or one topic by its context number. Forms call only this
// interface, through Help(); the program's help window implements it, and tests install a recording service.
#pragma once

//! Context number of the query builder's help topic.
inline constexpr int HelpContextQueryBuilder = 100;
//! Context number of the help topic on connection strings.
inline constexpr int HelpContextConnectionString = 27270;

//! Shows the program's help.
class HelpService {
public:
    virtual ~HelpService() = default;
    //! Shows the help's table of contents.
    virtual void openContents() = 0;
    //! Shows the topic with this context number.
    virtual void openTopic(int context) = 0;
};

//! The service in use: the one installed with SetHelpService, else the process-wide help window
//! (QtHelpService) on the help collection beside the program.
[[nodiscard]] HelpService& Help();

//! Closes and destroys the process-wide help window; the program calls it before its application object
//! goes. A later Help() makes a new one.
void ReleaseDefaultHelp();

//! Installs a service (the caller keeps ownership and keeps it alive while installed); nullptr returns to the
//! default one. Returns the service installed before (nullptr when it was the default).
HelpService* SetHelpService(HelpService* service);

//! Installs a help service for the lifetime of the scope and puts the previous one back afterwards.
class HelpServiceScope {
public:
    //! Installs service until the scope ends.
    explicit HelpServiceScope(HelpService* service)
        : m_previous(SetHelpService(service)) {}
    ~HelpServiceScope() { SetHelpService(m_previous); }
    HelpServiceScope(const HelpServiceScope&) = delete;
    HelpServiceScope& operator=(const HelpServiceScope&) = delete;

private:
    HelpService* m_previous; //!< the service to put back
};
