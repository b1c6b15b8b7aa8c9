#pragma once

// File systems whose files the kernel makes up as they are read (process
// tables, device attributes, control files). Their files are no data of the
// user: a read may never end (/proc/<pid>/pagemap), may take long or may
// change something. They are recognised by the type number that statfs gives
// (f_type), never by where they are mounted. tmpfs, ramfs and the disk and
// network file systems hold real files and are not among them.
//
// Header only: the hashing library uses it too, without linking the platform.

#include <cstdint>

namespace sw::platform {

inline bool isVirtualFileSystemType(unsigned long type)
{
    switch (uint32_t(type)) {
    case 0x9fa0u: // proc
    case 0x62656572u: // sysfs
    case 0x0027e0ebu: // cgroup
    case 0x63677270u: // cgroup2
    case 0x64626720u: // debugfs
    case 0x74726163u: // tracefs
    case 0x73636673u: // securityfs
    case 0x6165676cu: // pstore
    case 0xcafe4a11u: // bpf
    case 0x62656570u: // configfs
    case 0x1cd1u: // devpts
    case 0x19800202u: // mqueue
    case 0x958458f6u: // hugetlbfs
    case 0x65735543u: // fusectl
    case 0x42494e4du: // binfmt_misc
    case 0xde5e81e4u: // efivarfs
    case 0x0187u: // autofs
    case 0xf97cff8cu: // selinuxfs
    case 0x43415d53u: // smackfs
    case 0x6e736673u: // nsfs
    case 0x07655821u: // resctrl
    case 0x9fa1u: // openprom
    case 0x9fa2u: // usbdevfs
    case 0xabba1974u: // xenfs
        return true;
    default:
        return false;
    }
}

} // namespace sw::platform
