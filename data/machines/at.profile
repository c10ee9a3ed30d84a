# IBM PC/AT (1985): 80286, enhanced graphics adapter, one 5.25'' 1.2 MB
# diskette drive, a 20 MB hard disk, one serial port and a printer on LPT1,
# no network.
[memory]
FFFF:000E = FCh            # model byte: PC/AT
FE00:000E = "IBM"
F000:FFF5 = "11/15/85"     # BIOS date
[services]
int10.adapter = EGA
int11.fpu = no
int11.serial = 1
int11.printers = 1
int12.kb = 640
int13.a = 1.2M
int15.kb = 384             # 1 MB fitted: 640 KB + 384 KB extended
int17.status1 = 90h        # ready
int21.version = 3.30
int2f.share = no
int33.mouse = no
[dos]
files = 30
space.C = 512 4 4000 10405 # a 20 MB hard disk: 2 KB clusters, 8 MB free
[runtime]
netname = ""                # no network
