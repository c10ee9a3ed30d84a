# 486DX2 (1993): VGA, 3.5'' 1.44 MB diskette as A: and 5.25'' 1.2 MB as B:,
# 8 MB of memory with an expanded-memory manager, a mouse, two serial ports,
# two printers (the second one out of paper) and a 340 MB hard disk with a
# volume label longer than 8 characters.
[memory]
FFFF:000E = FCh            # model byte: AT class
FE00:000E = "IBM"
F000:FFF5 = "06/22/93"     # BIOS date
[services]
int10.adapter = VGA
int11.fpu = yes
int11.serial = 2
int11.printers = 2
int12.kb = 640
int13.a = 1.44M
int13.b = 1.2M
int15.kb = 7168
int17.status1 = 90h        # ready
int17.status2 = 28h        # out of paper
int21.version = 6.22
int2f.share = yes
int33.mouse = yes
int67.name = "EMMXXXX0"
int67.version = 4.0
[dos]
files = 40
label.C = "DOS622_DISK"    # 11 characters: DIRECTORY gives DOS622_D.ISK
space.C = 512 16 12000 41500  # a 340 MB hard disk: 8 KB clusters, 98 MB free
[runtime]
netname = "POSTE-12"
