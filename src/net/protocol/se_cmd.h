// SeCMD: the base of every protocol message class, carrying the command id and the header flag.
#pragma once

#include <cstdint>

namespace client::Net {

class SeCMD {
public:
    SeCMD() = default;
    explicit SeCMD(std::uint32_t iCmd) : m_iCMD(iCmd) {}
    SeCMD(std::uint32_t iCmd, std::uint32_t iFlag) : m_iCMD(iCmd), m_iFlag(iFlag) {}
    virtual ~SeCMD() = default;

    std::uint32_t m_iCMD = 0;   ///< the message's command id
    std::uint32_t m_iFlag = 0;  ///< written as 0, never read
};

}  // namespace client::Net
