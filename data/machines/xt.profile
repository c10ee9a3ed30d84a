# IBM PC/XT (1983): 8088 without coprocessor, colour graphics adapter,
# two 5.25'' 360 KB diskette drives, a 10 MB hard disk, one serial port, no
# printer, no network.
[memory]
FFFF:000E = FEh            # model byte: PC/XT
FE00:000E = "IBM"
F000:FFF5 = "11/08/82"     # BIOS date
[services]
int10.adapter = CGA
int11.fpu = no
int11.serial = 1
int11.printers = 0
int12.kb = 640
int13.a = 360K             # the XT keeps its set-up in switches: CMOS 10h
int13.b = 360K             # stands for them (11h)
int15.kb = 0
int21.version = 3.30
int2f.share = no
int33.mouse = no
int67.name = ""
[dos]
files = 20
space.C = 512 8 1024 2586  # a 10 MB hard disk: 4 KB clusters, 4 MB free
[runtime]
netname = ""                # no network
