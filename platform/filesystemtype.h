// The file systems whose files the kernel makes up as they are read.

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

// File systems kept on this machine's own disks or memory, whose file times
// come from this machine's clock: a file's change time there can be compared
// with the local clock. Network file systems take their times from a server,
// FUSE file systems from whatever program serves them; neither is among them.
inline bool isLocalClockFileSystemType(unsigned long type)
{
    switch (uint32_t(type)) {
    case 0xef53u: // ext2, ext3, ext4
    case 0x58465342u: // xfs
    case 0x9123683eu: // btrfs
    case 0x01021994u: // tmpfs
    case 0x858458f6u: // ramfs
    case 0xf2f52010u: // f2fs
    case 0x3153464au: // jfs
    case 0x52654973u: // reiserfs
    case 0xca451a4eu: // bcachefs
    case 0x3434u: // nilfs2
    case 0x2fc12fc1u: // zfs
    case 0x4d44u: // vfat, msdos
    case 0x2011bab0u: // exfat
    case 0x7366746eu: // ntfs3
    case 0x482bu: // hfsplus
    case 0x794c7630u: // overlay (of local layers, as containers use it)
        return true;
    default:
        return false;
    }
}

} // namespace sw::platform
